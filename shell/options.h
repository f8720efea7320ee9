// SPDX-License-Identifier: GPL-3.0-or-later
// The user settings, one row each: the UCI option as printed and as
// "setoption" compares it, the zarn.cfg key, where the value is kept, its
// default and printed range, how each source clamps it, and the effect a
// change has. The "uci" option list of both editions, "setoption", the
// configuration file, the defaults and the edition 3.0 reset after "uci" are
// all driven from this table.
#pragma once

#include <cstdint>
#include <string>

#include "common/settings.h"

enum class OptionType { Spin, Check, String, Combo, Button };

// Out-of-range handling of one source: a value below `low` becomes
// `raisedTo`, a value above `high` becomes `loweredTo`.
struct OptionBounds {
    std::int32_t low, raisedTo, high, loweredTo;
};
constexpr OptionBounds within(std::int32_t low, std::int32_t high) { return {low, low, high, high}; }
constexpr OptionBounds Unbounded = within(INT32_MIN, INT32_MAX);
constexpr std::int32_t applyBounds(const OptionBounds& b, std::int32_t v) {
    return v < b.low ? b.raisedTo : v > b.high ? b.loweredTo : v;
}

// A setter that replaces the plain store: the value in option units (spin
// number, check 0/1, combo index), the value word as typed, and the rest of
// the "setoption" line after it.
using OptionSetter = void (*)(std::int32_t value, const char* text, char* rest);
// An effect run after the plain store of a "setoption".
using OptionAction = void (*)();

// What differs between the editions for one row. A spin value is brought
// into its source's bounds first and then into the printed range min..max.
struct OptionRule {
    OptionBounds set = Unbounded;     // "setoption"
    OptionBounds config = Unbounded;  // zarn.cfg
    OptionAction afterSet = nullptr;
};

struct OptionRow {
    const char* name;       // as printed after "option name"
    const char* setName;    // lower-cased and blank-free, as "setoption" compares it
    const char* configKey;  // zarn.cfg key (exact case); nullptr when the file cannot set it
    OptionType type;
    // Where the value is kept: a number field, an optionFlags bit, or a
    // text (a path, printed as the string's default). None of them: the row
    // keeps nothing in the settings (its setter acts elsewhere).
    std::int32_t EngineSettings::*field = nullptr;
    std::uint32_t flag = 0;
    std::string EngineSettings::*text = nullptr;
    // Option units <-> the stored field (Hash: MB <-> transposition mask).
    std::int32_t (*toField)(std::int32_t) = nullptr;
    std::int32_t (*shown)(const EngineSettings&) = nullptr;  // printed default, when not the field itself
    std::int32_t defaultValue = 0;                           // option units
    std::int32_t min = 0, max = 0;                           // printed range of a spin
    const char* const* choices = nullptr;                    // combo values, in index order
    int choiceCount = 0;
    bool printsDefault = false;  // the printed default is always `defaultValue`
    bool only31 = false;         // edition 3.0 knows neither the option nor the key
    bool resetBy30 = false;      // edition 3.0's "uci" sets it back to its default
    OptionSetter onSet = nullptr;
    OptionRule rule = {};                  // edition 3.1
    const OptionRule* rule30 = nullptr;    // edition 3.0 when it differs from `rule`
};

extern const OptionRow optionRows[];
extern const int optionRowCount;

bool optionInEdition(const OptionRow& row, int edition);
// The row "setoption" knows by `setName` in `edition`, or nullptr.
const OptionRow* findOption(const char* setName, int edition);

// Every setting at its default (optionFlags: xboard mode and post output).
EngineSettings defaultSettings();

// The option lines of "uci", in table order, with defaults read from `shown`.
void printUciOptions(const EngineSettings& shown, int edition);
// "setoption": `name` joined and lower-cased, `value` the value word (empty
// when none), `rest` what follows it. Unknown names are ignored. During a
// search the option is parked (one value per option, the last one sent) and
// takes effect at applyParkedOptions, which game control calls after the
// search, in the order the parked values arrived.
void setOption(const char* name, const char* value, char* rest, int edition);
void applyParkedOptions();
// One zarn.cfg key and value; unknown keys are ignored.
void applyConfigurationSetting(const char* key, const char* value, int edition);
// Edition 3.0 after printing its options: the settings match the printed
// defaults again, whatever the configuration file or "setoption" made them.
void resetToPrintedDefaults();

// The tablebase cache is released, the tables are marked uninitialised and
// initialised again from the path when one is set. Nothing changes while a
// search runs: its threads are probing the tables.
void restartTablebases();

// How the xboard "memory" budget (MB) is shared: while tablebases are in use
// their cache takes an eighth of it, within its own range (32..128 MB), and
// the hash table the rest; without tables the hash table takes it all. The
// hash table is then rounded down to a power of two within 8..1024 MB, so
// the two stay within the budget unless it is smaller than the engine's
// smallest tables. Fixed tables (pawn hash, material table) are not counted.
struct MemorySplit {
    std::int32_t hashMb;
    std::int32_t cacheMb;  // 0: the cache is left as it is
};
MemorySplit splitMemoryBudget(std::int32_t totalMb, bool tablesInUse);
// xboard "memory N": the hash table and the tablebase cache from the budget,
// said in a note. While a search runs (its threads use both) the budget
// waits, like a setoption, until it ends; a note says so.
void useMemoryBudget(std::int32_t totalMb);
// xboard "cores N": the number of search threads, brought within
// 1..MaxSearchThreads, said in a note; while a search runs, as above.
void useCoreCount(std::int32_t cores);
