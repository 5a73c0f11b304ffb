/*
 * Runs the ini reader and the settings loader against small files written to the temp folder, or
 * against a path that does not exist. The reader tests look values up directly and compare text,
 * number and truth results. The loader tests call LoadSettings and then inspect the global
 * settings it fills, so each of them has to load before it checks. Entry counts for the hash
 * tables are also tested on their own, without a file.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "config/minIni.h"

namespace {

// Writes text to a fresh file in the test's temp folder and returns its path.
std::string WriteIni(const std::string& name, const std::string& text) {
    // The name becomes part of the path, so two tests that use the same name would overwrite each
    // other's file.
    std::string path = testing::TempDir() + "corv_" + name + ".ini";
    // Binary mode keeps the "\r\n" and "\n" endings exactly as the tests spell them. The unnamed
    // stream is destroyed at the end of this statement, which flushes and closes the file before a
    // reader opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The "DEFAULT" marker tells a key that was not found from one with an empty value. The size
// argument only limits what the reader may write; it must not exceed the 512 bytes of buf.
std::string GetString(const std::string& file, const char* section, const char* key, int size = 64) {
    char buf[512];
    iniGetString(section, key, "DEFAULT", buf, size, file.c_str());
    return buf;
}

TEST(MiniIni, ValuesCommentsQuotesAndSeparators) {
    std::string f = WriteIni("values",
                             "Stray=1\n"
                             "[ENGINE]\r\n"
                             "HashSize = 512 ; a comment\r\n"
                             "  # HashPawnSize=3\n"
                             "Quoted = \"a;b#c\"  \n"
                             "Escaped=\"say \"\"hi\"\" \\\"x\\\"\"\n"
                             "Colon : 17\n"
                             "Both: x=y\n"
                             "Hex=0x20\n"
                             "Letters=abc\n"
                             "Empty=\n"
                             "Neg=-42\n"
                             "Huge=99999999999\n"
                             "[other]\n"
                             "Thread=9\n"
                             "[engine]\n"
                             "Thread=7\n");
    EXPECT_EQ(GetString(f, "ENGINE", "HashSize"), "512");
    EXPECT_EQ(iniGetLong("ENGINE", "HashSize", 1, f.c_str()), 512);
    EXPECT_EQ(GetString(f, "ENGINE", "HashPawnSize"), "DEFAULT");  // commented out
    EXPECT_EQ(GetString(f, "ENGINE", "Quoted"), "a;b#c");
    // In the file both the doubled quotes and the backslashed ones stand for a single quote
    // character, and the outer pair is dropped.
    EXPECT_EQ(GetString(f, "ENGINE", "Escaped"), "say \"hi\" \"x\"");
    // Section and key match without regard to case, and ":" separates key from value when the line
    // has no "=".
    EXPECT_EQ(GetString(f, "engine", "colon"), "17");
    EXPECT_EQ(GetString(f, "ENGINE", "Both:"), "DEFAULT");  // splits at the "=" ...
    EXPECT_EQ(GetString(f, "ENGINE", "Both: x"), "y");      // ... so the key is "Both: x"
    EXPECT_EQ(iniGetLong("ENGINE", "Hex", 1, f.c_str()), 32);
    // Text that is not a number reads as 0, while an empty value on the next line gives the
    // caller's default of 5.
    EXPECT_EQ(iniGetLong("ENGINE", "Letters", 5, f.c_str()), 0);
    EXPECT_EQ(iniGetLong("ENGINE", "Empty", 5, f.c_str()), 5);
    EXPECT_EQ(GetString(f, "ENGINE", "Empty"), "");
    EXPECT_EQ(iniGetLong("ENGINE", "Neg", 5, f.c_str()), -42);
    // 99999999999 does not fit in 32 bits and is held at 2147483647 instead of wrapping.
    EXPECT_EQ(iniGetLong("ENGINE", "Huge", 5, f.c_str()), INT32_MAX);
    EXPECT_EQ(GetString(f, "", "Stray"), "DEFAULT");  // keys before any section are never found
    EXPECT_EQ(GetString(f, "ENGINE", "Stray"), "DEFAULT");
    EXPECT_EQ(GetString(f, "ENGINE", "Thread"), "DEFAULT");  // the next header ends the section
    EXPECT_EQ(GetString(f, "OTHER", "Thread"), "9");
    // A size of 3 leaves room for two characters and the terminating zero.
    EXPECT_EQ(GetString(f, "ENGINE", "HashSize", 3), "51");  // cut to the buffer
}

TEST(MiniIni, SectionNamesAndDuplicates) {
    std::string f = WriteIni("sections",
                             "[ ENGINE ]\nA=1\n"
                             "[ENGINE]\nB=2\n[BOOK\nC=3\n"
                             "[ENGINE]\nC=4\n");
    EXPECT_EQ(GetString(f, "ENGINE", "A"), "DEFAULT");  // blanks inside brackets do not match
    EXPECT_EQ(GetString(f, "ENGINE", "B"), "2");
    EXPECT_EQ(GetString(f, "ENGINE", "C"),
              "DEFAULT");  // "[" ends the section, the second ENGINE is never read
}

TEST(MiniIni, TruthValues) {
    std::string f = WriteIni("bools", "[B]\na=yes\nb=True\nc=no\nd=False\ne=0\nf=1\ng=maybe\nh=\n");
    const char* keys = "abcdefgh";
    // The default 7 is neither 0 nor 1, so the last two entries show that "maybe" and an empty
    // value fall back to it.
    const int expected[] = {1, 1, 0, 0, 0, 1, 7, 7};
    for (int i = 0; i < 8; i++) {
        char key[2] = {keys[i], 0};
        EXPECT_EQ(iniGetBool("B", key, 7, f.c_str()), expected[i]) << key;
    }
    EXPECT_EQ(iniGetBool("B", "missing", 7, "/nonexistent/file.ini"), 7);
}

TEST(MiniIni, LongLinesAreNotSplit) {
    // The key-like tail of a long comment line must not become a setting.
    std::string f = WriteIni(
        "long", "[ENGINE]\n;" + std::string(600, 'x') + "Thread=9\nHashSize=" + std::string(700, '7') + "\n");
    EXPECT_EQ(GetString(f, "ENGINE", "Thread"), "DEFAULT");
    EXPECT_EQ(iniGetLong("ENGINE", "HashSize", 1, f.c_str()), INT32_MAX);
}

TEST(Settings, DefaultsWithoutFile) {
    testing::internal::CaptureStdout();
    LoadSettings("/nonexistent/corvanite.ini");
    // The loader reports its thread count on stdout, so the capture has to start before the call.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Thread allocated for lazySMP: 2\n");
    EXPECT_EQ(MaxDepth, 63);
    EXPECT_EQ(Thread, 2);
    EXPECT_EQ(PostThinking, 1);
    EXPECT_EQ(HashSize, 8192);
    EXPECT_EQ(HashSizeEntries, 536870912u);
    EXPECT_EQ(HashPawnSize, 24);
    // 24 << 20 divided by 16 is 1572864, which is rounded down to the power of two 1048576.
    EXPECT_EQ(HashPawnEntries, 1048576u);
    EXPECT_STREQ(BookFile, "Orrindal_12.9c.bin");
    EXPECT_EQ(Book, 1);
    EXPECT_EQ(RandBook, 1);
    EXPECT_EQ(Syzygy, 1);
    EXPECT_STREQ(dtzPath, "");
    EXPECT_STREQ(wdlPath, "");
    EXPECT_EQ(SyzygyMen, 5);
    EXPECT_EQ(timeControl.suddenDeath, 20);
    EXPECT_EQ(timeControl.moreTime, 5);
    EXPECT_EQ(timeControl.lessTime, 5);
    EXPECT_EQ(timeControl.fastGame, 5);
    EXPECT_EQ(timeControl.fastOpening, 15);
    EXPECT_EQ(timeControl.ownTime, 720000);
    EXPECT_EQ(timeControl.moveTime, 720000);
    EXPECT_EQ(timeControl.allocatedTime, 720000);
}

// A rejected value need not end as the default of a missing key: Thread=25 gives 1 and not 2,
// HashSize=9000 gives 256 and not 8192, and HashPawnSize=0 gives 4 and not 24.
TEST(Settings, OutOfRangeValuesTakeTheirFallbacks) {
    std::string f =
        WriteIni("fallbacks",
                 "[ENGINE]\nMaxDepth=1\nThread=25\nHashSize=9000\nHashPawnSize=0\nPostThinking=off\n"
                 "[BOOK]\nBook=No\nBookFile=" +
                     std::string(150, 'b') +
                     "\n[TABLEBASE]\nSyzygyMen=8\nSyzygy=F\n"
                     "[TIME]\nSuddenDeath=41\nMoreTime=4\nLessTime=16\nFastGame=abc\nFastOpening=5\n");
    testing::internal::CaptureStdout();
    LoadSettings(f.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Thread allocated for lazySMP: 1\n");
    EXPECT_EQ(MaxDepth, 63);
    EXPECT_EQ(Thread, 1);
    EXPECT_EQ(HashSize, 256);
    EXPECT_EQ(HashSizeEntries, (256u << 20) / 16);
    EXPECT_EQ(HashPawnSize, 4);
    EXPECT_EQ(HashPawnEntries, (4u << 20) / 16);
    EXPECT_EQ(PostThinking, 1);  // "off" starts with o: the default
    EXPECT_EQ(Book, 0);
    // The 150 characters written to the file are cut to 99.
    EXPECT_EQ(strlen(BookFile), 99u);
    EXPECT_EQ(SyzygyMen, 5);
    EXPECT_EQ(Syzygy, 0);
    EXPECT_EQ(timeControl.suddenDeath, 20);
    EXPECT_EQ(timeControl.moreTime, 5);
    EXPECT_EQ(timeControl.lessTime, 5);
    EXPECT_EQ(timeControl.fastGame, 5);
    EXPECT_EQ(timeControl.fastOpening, 5);
}

TEST(Settings, HashEntries) {
    // Sizes 1 and 3 both give 2^20 entries, more than the 2^18 of size 4, so the count does not
    // grow steadily with the size.
    EXPECT_EQ(HashEntries(1), 1u << 20);
    EXPECT_EQ(HashEntries(3), 1u << 20);
    EXPECT_EQ(HashEntries(4), 1u << 18);
    // 100 << 20 divided by 16 is 6553600; the largest power of two not above it is 4194304, or
    // 2^22.
    EXPECT_EQ(HashEntries(100), 1u << 22);
    EXPECT_EQ(HashEntries(24), 1u << 20);
    EXPECT_EQ(HashEntries(8192), 1ull << 29);
}

}  // namespace
