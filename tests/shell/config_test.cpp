// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/settings.h"
#include "tests/platform/captured_output.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
    // Each test starts from the default settings, so changes made by an earlier test cannot leak
    // into it.
    void SetUp() override { setDefaultSettings(); }

    // Writes `text` to a scratch file and loads it as `edition` reads it.
    void loadText(const std::string& text, int edition = 31) {
        // mkstemp fills in the XXXXXX in place and opens the file, so the path must be a writable
        // array, not a string literal.
        char path[] = "/tmp/zarn-cfg-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        close(fd);
        loadConfiguration(path, edition);
        // The scratch file is removed only after loadConfiguration has read it. A failed ASSERT
        // above returns early and skips both the load and the removal.
        unlink(path);
    }
};

// The defaults are restored even when the file cannot be opened: threads goes from 5 back to 1,
// and optionFlags goes from 0xFFFF back to FlagXboard | FlagPost.
TEST_F(ConfigTest, MissingFileLeavesEveryDefault) {
    settings.threads = 5;
    settings.optionFlags = 0xFFFF;
    loadConfiguration("/nonexistent/zarn.cfg");
    EXPECT_EQ(settings.optionFlags, FlagXboard | FlagPost);
    EXPECT_EQ(settings.ttMask, 4194302);  // 64 MB
    EXPECT_EQ(settings.tablebaseCacheMb, 32);
    EXPECT_EQ(settings.threads, 1);
    EXPECT_EQ(settings.minEgtbDepth, 3);
    EXPECT_EQ(settings.pruningType, 1);
    EXPECT_EQ(settings.pruningLevel, 0);
    EXPECT_EQ(settings.drawContempt, 0);
    EXPECT_EQ(settings.materialImportance, 0);
    EXPECT_EQ(settings.minorVsPawns | settings.rookVsPawns | settings.rookVsMinor | settings.twoMinorsVsRook |
                  settings.threeMinorsVsQueen | settings.twoRooksVsQueen,
              0);
    EXPECT_EQ(settings.tablebasePath, "");
}

// A key must be in upper case. After it comes a blank, a tab or " =", and then the value exactly 1
// switches the flag on. "PONDER=1", any value other than 1, and a missing value all leave the flag
// off. Leading whitespace and a trailing \r\n are accepted.
TEST_F(ConfigTest, OnOffKeysNeedKeySpaceOrEqualsAndExactlyOne) {
    struct Case {
        const char* line;
        std::uint32_t flag;
        bool on;
    };
    const Case cases[] = {
        {"PONDER 1\n", FlagPonder, true},  {"PONDER = 1\n", FlagPonder, true},
        {"PONDER =1\n", FlagPonder, true}, {"  PONDER\t1\r\n", FlagPonder, true},
        {"PONDER=1\n", FlagPonder, false}, {"ponder 1\n", FlagPonder, false},
        {"PONDER 2\n", FlagPonder, false}, {"PONDER 0\n", FlagPonder, false},
        {"PONDER\n", FlagPonder, false},   {"LEARN 1\n", FlagLearn, true},
        {"RESIGN 1\n", FlagResign, true},  {"PRESERVE_HASH 1\n", FlagPreserveHash, true},
    };
    for (const Case& c : cases) {
        setDefaultSettings();
        applyConfigurationLine(c.line);
        EXPECT_EQ((settings.optionFlags & c.flag) != 0, c.on) << c.line;
        // Only the named flag may change; every other bit must still equal the defaults.
        EXPECT_EQ(settings.optionFlags & ~c.flag, FlagXboard | FlagPost) << c.line;
    }
}

// Each case names its field by pointer-to-member, so one table can cover fields of different
// meaning. TT_SIZE comes out as a whole number of megabytes: 1 becomes 8 MB, 100 becomes 64 MB,
// and 2048 or more is held at 1 GB. Values too big for 32 bits, such as 99999999999, are still
// clamped, not wrapped. Text that is not a number reads as 0, which is then clamped:
// MIN_EGTB_DEPTH abc gives 2. An unknown key, or "=" without a blank before it, keeps the default
// of 3.
TEST_F(ConfigTest, ClampedAndPlainNumbers) {
    struct Case {
        const char* line;
        std::int32_t EngineSettings::*field;
        std::int32_t value;
    };
    const Case cases[] = {
        {"TT_SIZE 1", &EngineSettings::ttMask, 524286},       // 8 MB
        {"TT_SIZE 100", &EngineSettings::ttMask, 4194302},    // 64 MB
        {"TT_SIZE 2048", &EngineSettings::ttMask, 67108862},  // 1 GB
        {"TT_SIZE -3", &EngineSettings::ttMask, 524286},
        {"TT_SIZE 99999999999", &EngineSettings::ttMask, 67108862},
        {"EGTB_CACHE_SIZE 200", &EngineSettings::tablebaseCacheMb, 128},
        {"EGTB_CACHE_SIZE 0", &EngineSettings::tablebaseCacheMb, 32},
        {"EGTB_CACHE_SIZE 64", &EngineSettings::tablebaseCacheMb, 64},
        {"MAX_THREADS 0", &EngineSettings::threads, 1},
        {"MAX_THREADS 16", &EngineSettings::threads, 8},
        {"MAX_THREADS 3", &EngineSettings::threads, 3},
        // Every number is brought into the range the option list prints for it.
        {"DRAW_CONTEMPT_SCORE -500", &EngineSettings::drawContempt, -100},
        {"DRAW_CONTEMPT_SCORE -2147483648", &EngineSettings::drawContempt, -100},
        {"DRAW_CONTEMPT_SCORE 2147483647", &EngineSettings::drawContempt, 100},
        {"MINOR_VS_PAWNS_SCORE 99999999999", &EngineSettings::minorVsPawns, 100},
        {"ROOK_VS_PAWNS_SCORE -99999999999", &EngineSettings::rookVsPawns, -100},
        {"ROOK_VS_MINOR_SCORE 2147483647", &EngineSettings::rookVsMinor, 30},
        {"TWO_MINORS_VS_ROOK_SCORE -2147483648", &EngineSettings::twoMinorsVsRook, -100},
        {"THREE_MINORS_VS_QUEEN_SCORE 99999999", &EngineSettings::threeMinorsVsQueen, 100},
        {"TWO_ROOKS_VS_QUEEN_SCORE -99999999", &EngineSettings::twoRooksVsQueen, -60},
        {"MATERIAL_IMPORTANCE 99999999", &EngineSettings::materialImportance, 100},
        {"PRUNING_LEVEL -2147483648", &EngineSettings::pruningLevel, -1000},
        {"PRUNING_LEVEL 2147483647", &EngineSettings::pruningLevel, 100},
        {"MIN_EGTB_DEPTH 1000", &EngineSettings::minEgtbDepth, 100},
        {"MINOR_VS_PAWNS_SCORE 11", &EngineSettings::minorVsPawns, 11},
        {"ROOK_VS_PAWNS_SCORE -12", &EngineSettings::rookVsPawns, -12},
        {"ROOK_VS_MINOR_SCORE 13", &EngineSettings::rookVsMinor, 13},
        {"TWO_MINORS_VS_ROOK_SCORE 14", &EngineSettings::twoMinorsVsRook, 14},
        {"THREE_MINORS_VS_QUEEN_SCORE 15", &EngineSettings::threeMinorsVsQueen, 15},
        {"TWO_ROOKS_VS_QUEEN_SCORE 16", &EngineSettings::twoRooksVsQueen, 16},
        {"MATERIAL_IMPORTANCE 40", &EngineSettings::materialImportance, 40},
        {"MIN_EGTB_DEPTH 7", &EngineSettings::minEgtbDepth, 7},
        {"PRUNING_LEVEL -1000", &EngineSettings::pruningLevel, -1000},
        {"PRUNING_TYPE 0", &EngineSettings::pruningType, 0},
        {"PRUNING_TYPE 5", &EngineSettings::pruningType, 1},
        {"PRUNING_TYPE x", &EngineSettings::pruningType, 0},  // not a number converts to 0
        {"MIN_EGTB_DEPTH abc", &EngineSettings::minEgtbDepth, 2},  // 0, raised to the minimum
        {"UNKNOWN_KEY 9", &EngineSettings::minEgtbDepth, 3},
        {"MIN_EGTB_DEPTH=9", &EngineSettings::minEgtbDepth, 3},
    };
    // The defaults are reset for each case, so every line is checked on its own.
    for (const Case& c : cases) {
        setDefaultSettings();
        applyConfigurationLine(c.line);
        EXPECT_EQ(settings.*c.field, c.value) << c.line;
    }
}

// Edition 3.0 has no pruning keys (its search keeps level 0, type Smart) and
// keeps small tablebase cache sizes as read.
TEST_F(ConfigTest, EditionsDifferInPruningKeysAndCacheRange) {
    // Edition 30 ignores both pruning keys, so the default level 0 and type 1 stay. It accepts
    // cache sizes from 1 to 128 MB, while edition 31 raises anything under 32 MB to 32. In edition
    // 30, 0 and -7 still give 32, the default.
    struct Case {
        const char* line;
        int edition;
        std::int32_t EngineSettings::*field;
        std::int32_t value;
    };
    const Case cases[] = {
        {"PRUNING_LEVEL -1000", 30, &EngineSettings::pruningLevel, 0},
        {"PRUNING_TYPE 0", 30, &EngineSettings::pruningType, 1},
        {"PRUNING_TYPE 0", 31, &EngineSettings::pruningType, 0},
        {"EGTB_CACHE_SIZE 0", 30, &EngineSettings::tablebaseCacheMb, 32},
        {"EGTB_CACHE_SIZE -7", 30, &EngineSettings::tablebaseCacheMb, 32},
        {"EGTB_CACHE_SIZE 1", 30, &EngineSettings::tablebaseCacheMb, 1},
        {"EGTB_CACHE_SIZE 1", 31, &EngineSettings::tablebaseCacheMb, 32},
        {"EGTB_CACHE_SIZE 31", 30, &EngineSettings::tablebaseCacheMb, 31},
        {"EGTB_CACHE_SIZE 31", 31, &EngineSettings::tablebaseCacheMb, 32},
        {"EGTB_CACHE_SIZE 128", 30, &EngineSettings::tablebaseCacheMb, 128},
        {"EGTB_CACHE_SIZE 129", 30, &EngineSettings::tablebaseCacheMb, 128},
        {"MAX_THREADS 16", 30, &EngineSettings::threads, 8},  // the other clamps are shared
        {"TT_SIZE 1", 30, &EngineSettings::ttMask, 524286},
    };
    for (const Case& c : cases) {
        setDefaultSettings();
        // The edition is passed straight to applyConfigurationLine; the earlier tests use its
        // default argument.
        applyConfigurationLine(c.line, c.edition);
        EXPECT_EQ(settings.*c.field, c.value) << c.line << " in edition " << c.edition;
    }
}

// The edition given to loadConfiguration reaches every line of the file. The pruning keys are
// skipped, while the cache of 16 MB, below edition 31's minimum, and MIN_EGTB_DEPTH 4 are applied.
TEST_F(ConfigTest, FileOfEdition30SkipsPruningKeysAndKeepsASmallCache) {
    loadText("PRUNING_LEVEL 50\nPRUNING_TYPE 0\nEGTB_CACHE_SIZE 16\nMIN_EGTB_DEPTH 4\n", 30);
    EXPECT_EQ(settings.pruningLevel, 0);
    EXPECT_EQ(settings.pruningType, 1);
    EXPECT_EQ(settings.tablebaseCacheMb, 16);
    EXPECT_EQ(settings.minEgtbDepth, 4);
}

// The path ends at the \r of "\r\n" or at the first blank after the value, so " more" is dropped.
// A " = " before the value is accepted, and semicolons stay part of the path. The second line
// replaces the first path.
TEST_F(ConfigTest, PathStopsAtBlankEqualsAndLineEnd) {
    applyConfigurationLine("EGTB_PATH C:\\TB\r\n");
    EXPECT_EQ(settings.tablebasePath, "C:\\TB");
    applyConfigurationLine("EGTB_PATH = /tb/a;/tb/b more\n");
    EXPECT_EQ(settings.tablebasePath, "/tb/a;/tb/b");
}

TEST_F(ConfigTest, FileLinesApplyInOrderAndLaterKeysOverride) {
    // The file mixes \r\n and \n line ends and holds an empty line, a whitespace-only line and a
    // "#" line. None of them changes a setting.
    loadText("TT_SIZE 8\r\nMAX_THREADS 2\n\n   \n# comment 1\nPONDER 1\nPONDER 0\nMAX_THREADS 4\nEGTB_PATH /tb");
    EXPECT_EQ(settings.ttMask, 524286);
    EXPECT_EQ(settings.threads, 4);
    // PONDER 0 after PONDER 1 does not switch pondering back off.
    EXPECT_TRUE(settings.optionFlags & FlagPonder);  // an on/off key only switches on
    EXPECT_EQ(settings.tablebasePath, "/tb");        // last line without line end
}

// A named pipe, a directory and /dev/zero are each refused with a message naming the path. The
// settings are still reset to their defaults, so threads goes from 5 back to 1.
TEST_F(ConfigTest, APathThatIsNoRegularFileIsRefusedByName) {
    char folder[] = "/tmp/zarn-cfg-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string pipe = std::string(folder) + "/zarn.cfg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    alarm(60);  // a read that waits for the pipe's writer fails the run instead of stalling it
    for (const std::string& path : {pipe, std::string(folder), std::string("/dev/zero")}) {
        CapturedOutput output;
        settings.threads = 5;
        loadConfiguration(path.c_str());
        EXPECT_EQ(output.take(), "configuration file refused: " + path + " (not a regular file)\n");
        EXPECT_EQ(settings.threads, 1) << path;  // the defaults stand
    }
    // Cancels the pending alarm once every path has been tried, then removes the pipe and the
    // folder.
    alarm(0);
    unlink(pipe.c_str());
    rmdir(folder);
}

TEST_F(ConfigTest, LongLinesAreReadWhole) {
    // A long line is one line: its tail is part of its key, never a line of its own.
    std::string padding(254, 'x');
    // The 254 x's join "MAX_THREADS 6" into one unknown key, so threads stays 1. The 600-character
    // line is skipped, and the next line is still applied.
    loadText(padding + "MAX_THREADS 6\n" + std::string(600, 'y') + "\nMIN_EGTB_DEPTH 5\n");
    EXPECT_EQ(settings.threads, 1);
    EXPECT_EQ(settings.minEgtbDepth, 5);
}

TEST_F(ConfigTest, LongPathIsKeptWhole) {
    // A 5001-character path is kept in full, and the line after it is still read.
    const std::string path = "/" + std::string(5000, 'p');
    loadText("EGTB_PATH " + path + "\nMAX_THREADS 3\n");
    EXPECT_EQ(settings.tablebasePath, path);
    EXPECT_EQ(settings.threads, 3);
}

TEST_F(ConfigTest, BinaryBytesAreSkippedLikeAnyMalformedLine) {
    // The explicit length of 16 keeps the embedded NUL byte in the string. The 0x7F byte in front
    // of " PONDER 1" spoils that key, so pondering stays off, and the next line is still read.
    std::string junk("\0\x01\xFF=\n\x7F PONDER 1\n", 16);
    loadText(junk + "MAX_THREADS 2\n");
    EXPECT_EQ(settings.threads, 2);
    EXPECT_FALSE(settings.optionFlags & FlagPonder);
}

}  // namespace
