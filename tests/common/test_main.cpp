#include <gtest/gtest.h>

// Weak so that test programs of modules below the board need not link it.
void InitBoard() __attribute__((weak));

int main(int argc, char** argv) {
    if (InitBoard) InitBoard();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
