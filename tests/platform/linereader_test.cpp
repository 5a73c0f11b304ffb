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

// A line past the bound is skipped whole with one message, whether it ends
// in a line end or at the end of input; one at the bound comes whole.
TEST(LineReader, LinesPastTheBoundAreSkippedWithAMessage) {
    const std::string atBound(MAX_LINE_BYTES, 'x'), past(MAX_LINE_BYTES + 1, 'y');
    const std::string message =
        "#DEBUG: line longer than " + std::to_string(MAX_LINE_BYTES) + " bytes ignored\n";
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        int messages;
    } cases[] = {
        {atBound + "\nnext\n", {atBound, "next"}, 0},
        {atBound + "\r\n", {atBound}, 0},  // the carriage return is not the line's
        {"first\n" + past + "\nnext\n", {"first", "next"}, 1},
        {past + "\n" + past + "\n" + "last", {"last"}, 2},
        {"first\n" + past, {"first"}, 1},
        {std::string(3 * MAX_LINE_BYTES, 'z') + "\nnext\n", {"next"}, 1},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        const std::vector<std::string> lines = Lines(c.text);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(lines, c.lines);
        std::string expected;
        for (int i = 0; i < c.messages; i++) expected += message;
        EXPECT_EQ(out, expected);
    }
}

// A buffer that held a long line gives its memory back at the next read.
TEST(LineReader, ALongLinesBufferIsGivenBack) {
    const std::string text = std::string(MAX_LINE_BYTES, 'x') + "\nuci\n";
    ResetLineInput(text.data(), text.size());
    std::string line;
    ASSERT_TRUE(ReadLine(line));
    EXPECT_GE(line.capacity(), MAX_LINE_BYTES);
    ASSERT_TRUE(ReadLine(line));
    EXPECT_EQ(line, "uci");
    EXPECT_LE(line.capacity(), LINE_KEEP_BYTES);
    ResetLineInput(nullptr, 0);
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
