// SPDX-License-Identifier: GPL-3.0-or-later
// The option table, row by row: names as "setoption" compares them, ranges,
// printed defaults read back through "setoption", and the edition 3.0 rules.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "shell/game.h"
#include "common/settings.h"
#include "search/init.h"
#include "search/tt.h"
#include "shell/config.h"
#include "tablebase/probe.h"
#include "tests/platform/captured_output.h"
#include "tests/tablebase/small_tables.h"

namespace {

class OptionTableTest : public ::testing::Test {
protected:
    void SetUp() override { setDefaultSettings(); }
    void TearDown() override { setDefaultSettings(); }

    static std::vector<std::string> printedLines(const EngineSettings& shown, int edition) {
        CapturedOutput output;
        printUciOptions(shown, edition);
        std::istringstream out(output.take());
        std::vector<std::string> lines;
        for (std::string line; std::getline(out, line);) lines.push_back(line);
        return lines;
    }
    static void set(const char* name, const char* value, int edition) {
        char rest[] = "";
        char* tail = rest;
        setOption(name, value, tail, edition);
    }
};

const OptionRule& ruleOf(const OptionRow& row, int edition) {
    return edition == 30 && row.rule30 ? *row.rule30 : row.rule;
}

TEST_F(OptionTableTest, RowsNameKeyAndRangeConsistently) {
    std::set<std::string> setNames, keys;
    for (int i = 0; i < optionRowCount; ++i) {
        const OptionRow& row = optionRows[i];
        // "setoption" joins the words of a name lower-cased, without blanks.
        std::string joined;
        for (const char* c = row.name; *c != '\0'; ++c)
            if (*c != ' ') joined += char(std::tolower(static_cast<unsigned char>(*c)));
        EXPECT_EQ(joined, row.setName);
        EXPECT_TRUE(setNames.insert(row.setName).second) << row.setName;
        if (row.configKey) {
            EXPECT_TRUE(keys.insert(row.configKey).second) << row.configKey;
        }
        if (row.type != OptionType::Spin) continue;
        EXPECT_LE(row.min, row.defaultValue) << row.name;
        EXPECT_LE(row.defaultValue, row.max) << row.name;
        // Where "setoption" brings a value into range, the result is one the
        // printed range allows.
        for (int edition : {31, 30}) {
            const OptionBounds& b = ruleOf(row, edition).set;
            if (b.low == INT32_MIN && b.high == INT32_MAX) continue;
            for (std::int32_t v : {b.raisedTo, b.loweredTo}) {
                EXPECT_LE(row.min, v) << row.name << " in edition " << edition;
                EXPECT_LE(v, row.max) << row.name << " in edition " << edition;
            }
        }
    }
}

// Each printed default, sent back through "setoption", leaves the settings
// as they were: printing and reading agree on units, names and choices.
TEST_F(OptionTableTest, PrintedDefaultsReadBackUnchanged) {
    const EngineSettings defaults = defaultSettings();
    const std::vector<std::string> lines = printedLines(defaults, 31);
    CapturedOutput notes;  // NalimovPath answers with what it found
    ASSERT_EQ(int(lines.size()), optionRowCount);
    for (int i = 0; i < optionRowCount; ++i) {
        const OptionRow& row = optionRows[i];
        const std::string& line = lines[i];
        ASSERT_EQ(line.rfind(std::string("option name ") + row.name + " type ", 0), 0u) << line;
        if (row.onSet) continue;  // effects beyond the settings (table resize, book, opponent)
        const std::size_t at = line.find(" default ");
        ASSERT_NE(at, std::string::npos) << line;
        std::string value = line.substr(at + 9);
        value = value.substr(0, value.find(' '));
        set(row.setName, value.c_str(), 31);
        if (row.field) {
            EXPECT_EQ(settings.*row.field, defaults.*row.field) << line;
        }
        EXPECT_EQ(settings.optionFlags, defaults.optionFlags) << line;
        EXPECT_EQ(settings.tablebasePath, defaults.tablebasePath) << line;
    }
}

// The printed ranges end where the engine's own limits do: the largest Hash
// is a table size and no larger table is made, the smallest is raised to the
// smallest table, and the largest MaxThreads is the most the search runs.
TEST_F(OptionTableTest, HashAndThreadRangesEndAtTheEnginesLimits) {
    for (int edition : {31, 30}) {
        const OptionRow* hash = findOption("hash", edition);
        ASSERT_NE(hash, nullptr);
        EXPECT_EQ(ttMegabytes(ttMaskForMegabytes(hash->max)), hash->max);
        EXPECT_EQ(ttMegabytes(ttMaskForMegabytes(hash->max + 1LL)), hash->max);
        EXPECT_EQ(ttMegabytes(ttMaskForMegabytes(hash->min)), MinHashMegabytes);
        const OptionRow* threads = findOption("maxthreads", edition);
        ASSERT_NE(threads, nullptr);
        EXPECT_EQ(threads->max, MaxSearchThreads);
    }
}

TEST_F(OptionTableTest, Edition30KnowsNoPruningOptionsAndNoChess960) {
    const std::vector<std::string> lines31 = printedLines(defaultSettings(), 31);
    std::vector<std::string> lines30 = printedLines(defaultSettings(), 30);
    std::vector<std::string> expected;
    for (const std::string& line : lines31)
        if (line.find(" Pruning") == std::string::npos && line.find(" UCI_Chess960") == std::string::npos &&
            line.find(" BookFile") == std::string::npos && line.find(" BestBookMove") == std::string::npos &&
            line.find(" UCI_ShowWDL") == std::string::npos)
            expected.push_back(line);
    EXPECT_EQ(lines30, expected);
    EXPECT_EQ(lines31.size(), lines30.size() + 6);
    for (const char* name : {"pruninglevel", "uci_chess960", "bookfile", "bestbookmove", "uci_showwdl"}) {
        EXPECT_EQ(findOption(name, 30), nullptr) << name;
        EXPECT_NE(findOption(name, 31), nullptr) << name;
    }
}

TEST_F(OptionTableTest, SetoptionFollowsTheEdition) {
    struct Case {
        const char* name;
        const char* value;
        int edition;
        std::int32_t EngineSettings::*field;
        std::int32_t stored;
    };
    const Case cases[] = {
        {"nalimovcache", "100", 31, &EngineSettings::tablebaseCacheMb, 100},
        {"nalimovcache", "100", 30, &EngineSettings::tablebaseCacheMb, 2},
        {"nalimovcache", "0", 30, &EngineSettings::tablebaseCacheMb, 2},
        {"nalimovcache", "16", 30, &EngineSettings::tablebaseCacheMb, 16},
        {"nalimovcache", "16", 31, &EngineSettings::tablebaseCacheMb, 32},
        {"nalimovcache", "64", 30, &EngineSettings::tablebaseCacheMb, 64},
        {"pruninglevel", "-500", 30, &EngineSettings::pruningLevel, 0},
        {"pruningtype", "normal", 30, &EngineSettings::pruningType, 1},
        {"pruningtype", "Normal", 31, &EngineSettings::pruningType, 0},
        {"maxthreads", "20", 30, &EngineSettings::threads, 8},
    };
    for (const Case& c : cases) {
        setDefaultSettings();
        set(c.name, c.value, c.edition);
        EXPECT_EQ(settings.*c.field, c.stored) << c.name << " " << c.value << " in edition " << c.edition;
    }
}

// Search threads read the settings: a setoption read by the search's poll
// waits, in order, until game control applies it after the search.
TEST_F(OptionTableTest, SetoptionDuringASearchWaitsForItsEnd) {
    theGame.control.searching = true;
    set("pruningtype", "Normal", 31);
    set("multipv", "3", 31);
    set("multipv", "4", 31);
    EXPECT_EQ(settings.pruningType, 1);
    EXPECT_EQ(settings.multiPv, 1);
    theGame.control.searching = false;
    applyParkedOptions();
    EXPECT_EQ(settings.pruningType, 0);
    EXPECT_EQ(settings.multiPv, 4);
    set("multipv", "2", 31);  // no search: at once, and nothing is left parked
    applyParkedOptions();
    EXPECT_EQ(settings.multiPv, 2);
}

// xboard "memory" and "cores" during a search wait like a setoption, with a
// note that says so, and are applied with it after the search, each saying
// what it set.
TEST_F(OptionTableTest, MemoryAndCoresDuringASearchWaitForItsEnd) {
    struct Case {
        void (*use)(std::int32_t);
        std::int32_t value;
        const char* parkedNote;
        const char* appliedNote;
        std::int32_t (*inForce)();
        std::int32_t before, after;
    };
    const Case cases[] = {
        {useMemoryBudget, 16, "# memory 16 MB: applied when the search ends\n",
         "# memory 16 MB: hash table 16 MB, tablebase cache 0 MB\n", [] { return ttMegabytes(settings.ttMask); },
         64, 16},
        {useCoreCount, 2, "# cores 2: applied when the search ends\n", "# cores 2: 2 search threads\n",
         [] { return settings.threads; }, 1, 2},
    };
    settings.optionFlags = FlagXboard;
    for (const Case& c : cases) {
        theGame.control.searching = true;
        CapturedOutput parked;
        c.use(c.value);
        EXPECT_EQ(parked.take(), c.parkedNote);
        EXPECT_EQ(c.inForce(), c.before);
        theGame.control.searching = false;
        CapturedOutput applied;
        applyParkedOptions();
        EXPECT_EQ(applied.take(), c.appliedNote);
        EXPECT_EQ(c.inForce(), c.after);
        CapturedOutput again;
        applyParkedOptions();  // nothing is left parked
        EXPECT_EQ(again.take(), "");
    }
    useCoreCount(1);
}

TEST_F(OptionTableTest, Edition30ResetKeepsOnlyWhatItDoesNotPrint) {
    const EngineSettings defaults = defaultSettings();
    ASSERT_TRUE(smallTables().ok);
    useTablebases(smallTables().all);
    ASSERT_EQ(tablebaseMaxPieces, 4);
    settings.optionFlags |= FlagPonder | FlagLearn | FlagResign | FlagPreserveHash | FlagComputer;
    settings.tablebasePath = "/tb";
    settings.tablebaseCacheMb = 100;
    settings.threads = 4;
    settings.drawContempt = -20;
    settings.minEgtbDepth = 9;
    settings.materialImportance = 30;
    settings.minorVsPawns = settings.rookVsPawns = settings.rookVsMinor = 5;
    settings.twoMinorsVsRook = settings.threeMinorsVsQueen = settings.twoRooksVsQueen = 6;
    settings.multiPv = 3;     // printed as the fixed 1, but not reset
    settings.pruningType = 0;  // not an edition 3.0 setting
    useMaterialSettings(settings);
    resetToPrintedDefaults();
    EXPECT_EQ(settings.optionFlags, defaults.optionFlags | FlagComputer);
    EXPECT_EQ(settings.tablebasePath, "");
    EXPECT_EQ(tablebaseMaxPieces, -1);
    EXPECT_EQ(tablebaseCacheBytes(), 0u);
    for (auto field : {&EngineSettings::tablebaseCacheMb, &EngineSettings::threads, &EngineSettings::drawContempt,
                       &EngineSettings::minEgtbDepth, &EngineSettings::materialImportance,
                       &EngineSettings::minorVsPawns, &EngineSettings::rookVsPawns, &EngineSettings::rookVsMinor,
                       &EngineSettings::twoMinorsVsRook, &EngineSettings::threeMinorsVsQueen,
                       &EngineSettings::twoRooksVsQueen, &EngineSettings::ttMask})
        EXPECT_EQ(settings.*field, defaults.*field);
    EXPECT_EQ(settings.multiPv, 3);
    EXPECT_EQ(settings.pruningType, 0);
    EXPECT_EQ(materialParameters().importance, 0);  // the entries computed on the spot follow at once
}

}  // namespace

namespace {

// xboard "memory": the budget's split between the hash table and the
// tablebase cache, and the sizes the tables really get.
TEST(MemoryBudget, CacheTakesAnEighthWithinItsRangeAndTheHashTheRest) {
    struct Case {
        std::int32_t totalMb;
        bool tables;
        std::int32_t hashMb, cacheMb;
    };
    const Case cases[] = {
        {64, false, 64, 0},      // all to the hash table
        {100, false, 64, 0},     // rounded down to a power of two
        {1, false, 8, 0},        // never below the smallest table
        {0, false, 8, 0},
        {-5, false, 8, 0},
        {100000, false, 1024, 0},
        {272, true, 128, 34},    // an eighth to the cache
        {100, true, 64, 32},     // the cache's smallest size
        {4096, true, 1024, 128}, // the cache's largest, the hash table's largest
        {1024, true, 512, 128},  // 896 MB left rounds down to 512
    };
    for (const Case& c : cases) {
        const MemorySplit split = splitMemoryBudget(c.totalMb, c.tables);
        EXPECT_EQ(split.hashMb, c.hashMb) << c.totalMb << (c.tables ? " with tables" : "");
        EXPECT_EQ(split.cacheMb, c.cacheMb) << c.totalMb << (c.tables ? " with tables" : "");
        if (c.totalMb >= 8 + c.cacheMb) {
            EXPECT_LE(split.hashMb + split.cacheMb, c.totalMb) << c.totalMb;
        }
    }
}

}  // namespace
