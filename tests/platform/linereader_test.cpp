/*
 * Feeds in-memory text to the platform line reader and compares the lines that come back. The
 * reader's input is shared state, so each run goes through a helper that sets it, drains it and
 * clears it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Every line the reader gives for text, until it reports the end of input.
std::vector<std::string> Lines(const std::string& text) {
    ResetLineInput(text.data(), text.size());
    std::vector<std::string> lines;
    std::string line;
    while (ReadLine(line)) lines.push_back(line);
    EXPECT_FALSE(ReadLine(line)) << "the end of input stays the end";
    // The text belongs to the caller, so the reader must not stay pointed at it after the return.
    ResetLineInput(nullptr, 0);
    return lines;
}

TEST(LineReader, SplitsLinesDropsCarriageReturnsAndKeepsALastUnendedLine) {
    // The NUL case passes explicit lengths, 9 and 8, because a plain literal would end at "nul".
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"uci\n", {"uci"}},
        {"uci\r\nisready\r\n", {"uci", "isready"}},
        {"\n\nquit", {"", "", "quit"}},
        {"a\rb\n", {"a\rb"}},  // only a carriage return before the line end goes
        {"last\r", {"last"}},
        {std::string("nul\0byte\n", 9), {std::string("nul\0byte", 8)}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.text;
}

TEST(LineReader, LinesLongerThanItsBufferComeWhole) {
    std::string longLine(200000, 'x');
    // The second long line has no line end, so both endings are covered.
    EXPECT_EQ(Lines(longLine + "\nnext\n" + longLine),
              (std::vector<std::string>{longLine, "next", longLine}));
}

TEST(LineReader, ResetDropsWhatWasLeftOfTheOldText) {
    std::string first = "one\ntwo\n", second = "three\n";
    ResetLineInput(first.data(), first.size());
    std::string line;
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "one");
    // "two" is still unread here and must not appear before "three".
    EXPECT_EQ(Lines(second), (std::vector<std::string>{"three"}));
}

}  // namespace
