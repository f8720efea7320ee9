// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/options.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "book/book.h"
#include "shell/game.h"
#include "search/init.h"
#include "search/parallel.h"
#include "search/root.h"
#include "search/tt.h"
#include "platform/console_out.h"
#include "shell/debug_log.h"
#include "shell/file_locations.h"
#include "shell/input_reader.h"
#include "shell/note.h"
#include "shell/words.h"
#include "tablebase/probe.h"

namespace {

constexpr std::int32_t DefaultHashMb = 64;
// The Hash range shown to the front end starts at 1 MB; the table itself is
// never smaller than MinHashMegabytes.
constexpr std::int32_t SmallestShownHashMb = 1;
constexpr OptionBounds ThreadBounds = within(1, MaxSearchThreads);
// Tablebase cache, MB: shown from 1, kept within MinCacheMb..MaxCacheMb.
constexpr std::int32_t DefaultCacheMb = 32;
constexpr std::int32_t MinCacheMb = 32;
constexpr std::int32_t MaxCacheMb = 128;
constexpr OptionBounds CacheBounds = within(MinCacheMb, MaxCacheMb);

// Tables a running search reads may not be freed under it: resizing the hash
// and rebuilding the material table wait for an idle engine (the front end's
// "isready" discipline makes that the normal case).
bool tablesInUse() { return theGame.control.searching != 0; }

}  // namespace

// The search threads probe the tables: they change only between searches.
void restartTablebases() {
    if (tablesInUse()) return;
    releaseTablebases();
    initTablebases();
}

namespace {

// ------------------------------------------------------------ row effects

// A larger MaxThreads starts its threads at once (setoption is never applied
// during a search).
void startConfiguredThreads() { startSearchThreads(settings.threads); }

// A new table of that many MB; the Hash option then names the table in use,
// the old one when the new one could not be made.
void resizeTable(long long megabytes) {
    ttResize(megabytes);
    settings.ttMask = transTable.mask;
}

std::int32_t hashMask(std::int32_t megabytes) { return ttMaskForMegabytes(megabytes); }
std::int32_t hashMegabytes(const EngineSettings& s) { return ttMegabytes(s.ttMask); }

// Without a tablebase path no cache is in use, and the front end is shown 1.
std::int32_t shownCacheMb(const EngineSettings& s) { return !s.tablebasePath.empty() ? s.tablebaseCacheMb : 1; }

void resizeHash(std::int32_t megabytes, const char*, char*) {
    if (tablesInUse()) return;
    resizeTable(megabytes);
}

// A new path says what it found there, so that a mistyped folder shows at once.
void restartTablebasesAndCount() {
    restartTablebases();
    printTablebasesFound();
}

// The cache is in use whenever a folder is known, the user's own included.
void restartTablebasesWithPath() {
    if (!tablebaseFolders().empty()) restartTablebases();
}

// Edition 3.0 reports the restart in the debug output.
void restartTablebasesAndReport() {
    if (settings.tablebasePath.empty()) return;
    restartTablebases();
    if (tablebaseMaxPieces > 0)
        debugPrint("Maximum %d piece TB found\n", tablebaseMaxPieces);
    else
        debugPrint("TB failed to initialize\n");
}

// OwnBook as last set: whether a book is to be open.
bool ownBookOn = true;

// Switched on, the book is opened (when it is not) and asked from the next
// move; switched off, it is closed.
void setOwnBook(std::int32_t on, const char*, char*) {
    ownBookOn = on != 0;
    theGame.control.bookTries = on ? BookTries : 0;
    if (on) {
        openLocatedBook();
        printBookInUse();
    } else {
        bookClose();
    }
}

// The book a user names, a Zarn or a Polyglot file; an empty value goes
// back to ZarnBook.bin where it is found. The path runs to the end of the
// line, so that it may hold blanks. A book in use is replaced at once.
void setBookFile(std::int32_t, const char* text, char* rest) {
    std::string path = text;
    while (*rest != '\0') {
        const char* word = cutWord(rest);
        if (*word != '\0') path = path + ' ' + word;
    }
    settings.bookFile = path;
    bookClose();
    if (!ownBookOn) return;
    openLocatedBook();
    printBookInUse();
}

// The value word is the opponent's title; the rating and the kind follow.
void setOpponent(std::int32_t, const char*, char* rest) {
    cutWord(rest);  // rating
    const char* kind = cutWord(rest);
    setFlag(FlagComputer, kind[0] == 'c' || kind[0] == 'C');
}

void clearHash(std::int32_t, const char*, char*) { ttClearAll(); }

// The material table holds the importance: a new value clears the hash and
// builds the table again. The six imbalance scores wait for the next build.
void setMaterialImportance(std::int32_t importance, const char*, char*) {
    if (importance == settings.materialImportance || tablesInUse()) return;
    settings.materialImportance = importance;
    ttClearAll();
    rebuildMaterialTableFrom(settings);
}

// The game in play keeps the rules it was set up with; a switch of
// UCI_Chess960 (also one parked during a search) takes effect with the next
// "position".
void noteChess960Applies() {
    if (!hasFlag(FlagUci) || theGame.pos.chess960 == hasFlag(FlagChess960)) return;
    out("info string UCI_Chess960 is %s from the next position command\n", hasFlag(FlagChess960) ? "on" : "off");
    outFlush();
}

constexpr const char* PruningTypes[] = {"Normal", "Smart"};

constexpr OptionRule CacheRule = {.set = CacheBounds, .config = CacheBounds, .afterSet = restartTablebasesWithPath};
// Edition 3.0 takes cache sizes 1..31 from the file as they are, and turns a
// "setoption" outside 1..64 into 2.
constexpr OptionRule CacheRule30 = {
    .set = {1, 2, 64, 2}, .config = {1, MinCacheMb, MaxCacheMb, MaxCacheMb}, .afterSet = restartTablebasesAndReport};
// Edition 3.0 only stores the path; setting NalimovCache starts the tables from it.
constexpr OptionRule PathRule30 = {};

}  // namespace

// clang-format off
const OptionRow optionRows[] = {
    // The mask conversion brings every size within MinHashMegabytes..MaxHashMegabytes,
    // for the file and setoption alike.
    {.name = "Hash", .setName = "hash", .configKey = "TT_SIZE", .type = OptionType::Spin,
     .field = &EngineSettings::ttMask, .toField = hashMask, .shown = hashMegabytes,
     .defaultValue = DefaultHashMb, .min = SmallestShownHashMb, .max = MaxHashMegabytes, .onSet = resizeHash},
    {.name = "NalimovPath", .setName = "nalimovpath", .configKey = "EGTB_PATH", .type = OptionType::String,
     .text = &EngineSettings::tablebasePath, .resetBy30 = true, .rule = {.afterSet = restartTablebasesAndCount}, .rule30 = &PathRule30},
    {.name = "NalimovCache", .setName = "nalimovcache", .configKey = "EGTB_CACHE_SIZE", .type = OptionType::Spin,
     .field = &EngineSettings::tablebaseCacheMb, .shown = shownCacheMb, .defaultValue = DefaultCacheMb, .min = 1,
     .max = MaxCacheMb,     .resetBy30 = true, .rule = CacheRule, .rule30 = &CacheRule30},
    {.name = "Ponder", .setName = "ponder", .configKey = "PONDER", .type = OptionType::Check,
     .flag = FlagPonder, .resetBy30 = true},
    {.name = "OwnBook", .setName = "ownbook", .configKey = nullptr, .type = OptionType::Check,
     .defaultValue = 1, .onSet = setOwnBook},
    {.name = "MultiPV", .setName = "multipv", .configKey = nullptr, .type = OptionType::Spin,
     .field = &EngineSettings::multiPv, .defaultValue = 1, .min = 1, .max = MaxMultiPv, .printsDefault = true,
     .rule = {.set = within(1, MaxMultiPv)}},
    {.name = "UCI_Opponent", .setName = "uci_opponent", .configKey = nullptr, .type = OptionType::String,
     .onSet = setOpponent},
    {.name = "PreserveHash", .setName = "preservehash", .configKey = "PRESERVE_HASH", .type = OptionType::Check,
     .flag = FlagPreserveHash, .resetBy30 = true},
    {.name = "Clear Hash", .setName = "clearhash", .configKey = nullptr, .type = OptionType::Button,
     .onSet = clearHash},
    {.name = "EnableBookLearning", .setName = "enablebooklearning", .configKey = "LEARN", .type = OptionType::Check,
     .flag = FlagLearn, .resetBy30 = true, .rule = {.afterSet = bookNoteLearningCannotWrite}},
    {.name = "CanResign", .setName = "canresign", .configKey = "RESIGN", .type = OptionType::Check,
     .flag = FlagResign, .resetBy30 = true},
    // Stored at once; the parallel search starts its helpers from it.
    {.name = "MaxThreads", .setName = "maxthreads", .configKey = "MAX_THREADS", .type = OptionType::Spin,
     .field = &EngineSettings::threads, .defaultValue = 1, .min = 1, .max = MaxSearchThreads, .resetBy30 = true,
     .rule = {.set = ThreadBounds, .config = ThreadBounds, .afterSet = startConfiguredThreads}},
    // Edition 3.0 has no pruning settings: its search always runs with these
    // defaults (level 0, type Smart), its one fixed set of pruning rules.
    {.name = "PruningLevel", .setName = "pruninglevel", .configKey = "PRUNING_LEVEL", .type = OptionType::Spin,
     .field = &EngineSettings::pruningLevel, .defaultValue = 0, .min = -1000, .max = 100, .only31 = true},
    {.name = "PruningType", .setName = "pruningtype", .configKey = "PRUNING_TYPE", .type = OptionType::Combo,
     .field = &EngineSettings::pruningType, .defaultValue = 1, .choices = PruningTypes, .choiceCount = 2,
     .only31 = true},
    {.name = "DrawContemptScore", .setName = "drawcontemptscore", .configKey = "DRAW_CONTEMPT_SCORE",
     .type = OptionType::Spin, .field = &EngineSettings::drawContempt, .min = -100, .max = 100, .resetBy30 = true},
    {.name = "MinEgtbDepth", .setName = "minegtbdepth", .configKey = "MIN_EGTB_DEPTH", .type = OptionType::Spin,
     .field = &EngineSettings::minEgtbDepth, .defaultValue = 3, .min = 2, .max = 100, .resetBy30 = true},
    {.name = "MaterialImportance", .setName = "materialimportance", .configKey = "MATERIAL_IMPORTANCE",
     .type = OptionType::Spin, .field = &EngineSettings::materialImportance, .min = -100, .max = 100,
     .resetBy30 = true, .onSet = setMaterialImportance},
    {.name = "Minor_vs_Pawns_Score", .setName = "minor_vs_pawns_score", .configKey = "MINOR_VS_PAWNS_SCORE",
     .type = OptionType::Spin, .field = &EngineSettings::minorVsPawns, .min = -100, .max = 100, .resetBy30 = true},
    {.name = "Rook_vs_Pawns_Score", .setName = "rook_vs_pawns_score", .configKey = "ROOK_VS_PAWNS_SCORE",
     .type = OptionType::Spin, .field = &EngineSettings::rookVsPawns, .min = -100, .max = 100, .resetBy30 = true},
    {.name = "Rook_vs_Minor_Score", .setName = "rook_vs_minor_score", .configKey = "ROOK_VS_MINOR_SCORE",
     .type = OptionType::Spin, .field = &EngineSettings::rookVsMinor, .min = -30, .max = 30, .resetBy30 = true},
    {.name = "TwoMinors_vs_Rook_Score", .setName = "twominors_vs_rook_score", .configKey = "TWO_MINORS_VS_ROOK_SCORE",
     .type = OptionType::Spin, .field = &EngineSettings::twoMinorsVsRook, .min = -100, .max = 100,
     .resetBy30 = true},
    {.name = "ThreeMinors_vs_Queen_Score", .setName = "threeminors_vs_queen_score",
     .configKey = "THREE_MINORS_VS_QUEEN_SCORE", .type = OptionType::Spin,
     .field = &EngineSettings::threeMinorsVsQueen, .min = -100, .max = 100, .resetBy30 = true},
    {.name = "TwoRooks_vs_Queen_Score", .setName = "tworooks_vs_queen_score", .configKey = "TWO_ROOKS_VS_QUEEN_SCORE",
     .type = OptionType::Spin, .field = &EngineSettings::twoRooksVsQueen, .min = -60, .max = 60, .resetBy30 = true},
    {.name = "UCI_Chess960", .setName = "uci_chess960", .configKey = nullptr, .type = OptionType::Check,
     .flag = FlagChess960, .only31 = true, .rule = {.afterSet = noteChess960Applies}},
    {.name = "BookFile", .setName = "bookfile", .configKey = "BOOK_FILE", .type = OptionType::String,
     .text = &EngineSettings::bookFile, .only31 = true, .onSet = setBookFile},
    {.name = "BestBookMove", .setName = "bestbookmove", .configKey = nullptr, .type = OptionType::Check,
     .flag = FlagBestBookMove, .only31 = true},
    // The score of each UCI line is followed by the chances of search/wdl.h.
    {.name = "UCI_ShowWDL", .setName = "uci_showwdl", .configKey = nullptr, .type = OptionType::Check,
     .flag = FlagShowWdl, .only31 = true},
};
// clang-format on
const int optionRowCount = int(sizeof optionRows / sizeof optionRows[0]);

bool optionInEdition(const OptionRow& row, int edition) { return edition != 30 || !row.only31; }

const OptionRow* findOption(const char* setName, int edition) {
    for (const OptionRow& row : optionRows)
        if (std::strcmp(row.setName, setName) == 0 && optionInEdition(row, edition)) return &row;
    return nullptr;
}

namespace {

const OptionRule& ruleFor(const OptionRow& row, int edition) {
    return edition == 30 && row.rule30 ? *row.rule30 : row.rule;
}

// A spin value from "setoption" or the file: first the source's own rule,
// then the printed range, so that no value the engine computes with lies
// outside the range it shows (the tuning values enter sums and products of
// the search and the material table that a 32-bit extreme would overflow).
std::int32_t boundedSpin(const OptionRow& row, const OptionBounds& source, std::int32_t value) {
    return applyBounds(within(row.min, row.max), applyBounds(source, value));
}

// Stores a value in option units (a path as text) where the row keeps it.
void store(EngineSettings& s, const OptionRow& row, std::int32_t value, const char* text) {
    if (row.field) {
        s.*row.field = row.toField ? row.toField(value) : value;
    } else if (row.flag) {
        if (value)
            s.optionFlags |= row.flag;
        else
            s.optionFlags &= ~row.flag;
    } else if (row.text) {
        s.*row.text = text;
    }
}

std::int32_t shownValue(const OptionRow& row, const EngineSettings& s) {
    if (row.printsDefault) return row.defaultValue;
    if (row.shown) return row.shown(s);
    if (row.field) return s.*row.field;
    if (row.flag) return (s.optionFlags & row.flag) != 0;
    return row.defaultValue;
}

// The choice a combo index names; an index out of range shows the last one.
const char* choiceName(const OptionRow& row, std::int32_t index) {
    return row.choices[index >= 0 && index < row.choiceCount ? index : row.choiceCount - 1];
}

void printOption(const OptionRow& row, const EngineSettings& s) {
    out("option name %s type ", row.name);
    const std::int32_t value = shownValue(row, s);
    switch (row.type) {
    case OptionType::Spin:
        out("spin default %d min %d max %d\n", value, row.min, row.max);
        break;
    case OptionType::Check:
        out("check default %s\n", value ? "true" : "false");
        break;
    case OptionType::String:
        if (row.text)
            out("string default %s\n", (s.*row.text).c_str());
        else
            out("string\n");
        break;
    case OptionType::Combo:
        out("combo default %s", choiceName(row, value));
        for (int i = 0; i < row.choiceCount; ++i) out(" var %s", row.choices[i]);
        out("\n");
        break;
    case OptionType::Button:
        out("button\n");
        break;
    }
}

bool startsTrue(const char* text) { return text[0] == 't' || text[0] == 'T'; }

bool equalsIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20)) return false;
    return *a == *b;
}

// A "setoption" value word in option units: a combo takes the choice it
// names in any case, and its default for any other word.
std::int32_t setoptionValue(const OptionRow& row, const char* text) {
    switch (row.type) {
    case OptionType::Spin:
        return parseDecimal(text);
    case OptionType::Check:
        return startsTrue(text);
    case OptionType::Combo:
        for (int i = 0; i < row.choiceCount; ++i)
            if (equalsIgnoringCase(text, row.choices[i])) return i;
        return row.defaultValue;
    case OptionType::String:
    case OptionType::Button:
        break;
    }
    return 0;
}

}  // namespace

EngineSettings defaultSettings() {
    EngineSettings s{};
    s.optionFlags = FlagXboard | FlagPost;
    for (const OptionRow& row : optionRows) store(s, row, row.defaultValue, "");
    return s;
}

void printUciOptions(const EngineSettings& shown, int edition) {
    for (const OptionRow& row : optionRows)
        if (optionInEdition(row, edition)) printOption(row, shown);
}

namespace {

// A setoption read by the search's poll waits here until the search is over:
// settings stay fixed while search threads read them. Each row keeps one
// parked value, the last one sent, so the list is bounded by the table
// however many options the front end sends; the rows are applied in the
// order of their last setoption. Each text has the room of a whole input
// line, so nothing a line can hold is cut, and nothing is allocated while
// the search runs.
struct ParkedOption {
    std::uint32_t order;  // 0: nothing parked; else the arrival number of the last value
    char value[InputBufferSize];
    char rest[InputBufferSize];  // the words after the value
    int edition;
};
ParkedOption parkedOptions[sizeof optionRows / sizeof optionRows[0]];
std::uint32_t parkedArrivals = 0;

// xboard "memory" and "cores" during a search wait the same way, in the same
// order of arrival.
struct ParkedNumber {
    std::uint32_t order;  // 0: nothing parked
    std::int32_t value;
};
ParkedNumber parkedMemory{0, 0};
ParkedNumber parkedCores{0, 0};

void park(ParkedNumber& p, std::int32_t value) {
    p.order = ++parkedArrivals;
    p.value = value;
}

void applyMemoryBudget(std::int32_t totalMb);
void applyCoreCount(std::int32_t cores);

void parkOption(const OptionRow& row, const char* value, const char* rest, int edition) {
    ParkedOption& p = parkedOptions[&row - optionRows];
    p.order = ++parkedArrivals;
    std::snprintf(p.value, sizeof p.value, "%s", value);
    std::snprintf(p.rest, sizeof p.rest, "%s", rest);
    p.edition = edition;
}

// The parked row that arrived first, or -1 when none is parked.
int firstParkedRow() {
    int first = -1;
    for (int i = 0; i < optionRowCount; ++i)
        if (parkedOptions[i].order != 0 && (first < 0 || parkedOptions[i].order < parkedOptions[first].order))
            first = i;
    return first;
}

}  // namespace

void applyParkedOptions() {
    for (;;) {
        const int i = firstParkedRow();
        std::uint32_t first = i >= 0 ? parkedOptions[i].order : 0;
        ParkedNumber* number = nullptr;
        for (ParkedNumber* p : {&parkedMemory, &parkedCores})
            if (p->order != 0 && (first == 0 || p->order < first)) {
                first = p->order;
                number = p;
            }
        if (first == 0) break;
        if (number) {
            number->order = 0;
            if (number == &parkedMemory)
                applyMemoryBudget(number->value);
            else
                applyCoreCount(number->value);
            continue;
        }
        ParkedOption& p = parkedOptions[i];
        p.order = 0;
        setOption(optionRows[i].setName, p.value, p.rest, p.edition);
    }
    parkedArrivals = 0;
}

void setOption(const char* name, const char* value, char* rest, int edition) {
    const OptionRow* row = findOption(name, edition);
    if (!row) return;
    if (theGame.control.searching) {
        parkOption(*row, value, rest, edition);
        return;
    }
    const OptionRule& rule = ruleFor(*row, edition);
    const std::int32_t given = setoptionValue(*row, value);
    const std::int32_t number = row->type == OptionType::Spin ? boundedSpin(*row, rule.set, given) : given;
    if (row->onSet) {
        row->onSet(number, value, rest);
        return;
    }
    // A string without a value word keeps its text.
    if (!(row->text && value[0] == '\0')) store(settings, *row, number, value);
    if (rule.afterSet) rule.afterSet();
}

void applyConfigurationSetting(const char* key, const char* value, int edition) {
    for (const OptionRow& row : optionRows) {
        if (!row.configKey || std::strcmp(key, row.configKey) != 0) continue;
        if (!optionInEdition(row, edition)) return;
        const std::int32_t number = parseDecimal(value);
        switch (row.type) {
        case OptionType::Check:
            // On/off keys only switch on, and only with exactly 1.
            if (number == 1) store(settings, row, 1, value);
            break;
        case OptionType::Combo:
            // A number naming a choice, else the default (PRUNING_TYPE: 0 Normal, else Smart).
            store(settings, row, number >= 0 && number < row.choiceCount ? number : row.defaultValue, value);
            break;
        case OptionType::Spin:
            store(settings, row, boundedSpin(row, ruleFor(row, edition).config, number), value);
            break;
        default:
            store(settings, row, number, value);  // a path keeps its text
            break;
        }
        return;
    }
}

void resetToPrintedDefaults() {
    const EngineSettings defaults = defaultSettings();
    releaseTablebases();  // the path is emptied: the cache is released
    for (const OptionRow& row : optionRows)
        if (row.resetBy30) store(settings, row, row.defaultValue, "");
    // The importance of the entries computed on the spot follows at once; the
    // table keeps its build.
    useMaterialSettings(settings);
    // The printed Hash size must also be the table in use, never a mask
    // larger than the allocation: a new table rather than a plain store.
    if (settings.ttMask != defaults.ttMask) {
        resizeTable(DefaultHashMb);
    }
}

MemorySplit splitMemoryBudget(std::int32_t totalMb, bool tablesInUse) {
    constexpr std::int32_t CacheShare = 8;  // the cache's part of the budget: one eighth
    const std::int32_t cacheMb = tablesInUse ? applyBounds(CacheBounds, totalMb / CacheShare) : 0;
    return {ttMegabytes(ttMaskForMegabytes(std::int64_t(totalMb) - cacheMb)), cacheMb};
}

namespace {

void applyMemoryBudget(std::int32_t totalMb) {
    const MemorySplit split = splitMemoryBudget(totalMb, tablebaseMaxPieces > 0);
    if (split.cacheMb > 0 && split.cacheMb != settings.tablebaseCacheMb) {
        settings.tablebaseCacheMb = split.cacheMb;
        restartTablebases();
    }
    if (split.hashMb != ttMegabytes(settings.ttMask)) {
        resizeTable(split.hashMb);
    }
    printNote("memory %d MB: hash table %d MB, tablebase cache %d MB", totalMb, ttMegabytes(settings.ttMask),
              tablebaseMaxPieces > 0 ? settings.tablebaseCacheMb : 0);
}

void applyCoreCount(std::int32_t cores) {
    settings.threads = applyBounds(ThreadBounds, cores);
    startConfiguredThreads();
    printNote("cores %d: %d search thread%s", cores, settings.threads, settings.threads == 1 ? "" : "s");
}

}  // namespace

void useMemoryBudget(std::int32_t totalMb) {
    if (!tablesInUse()) return applyMemoryBudget(totalMb);
    park(parkedMemory, totalMb);
    printNote("memory %d MB: applied when the search ends", totalMb);
}

void useCoreCount(std::int32_t cores) {
    if (!tablesInUse()) return applyCoreCount(cores);
    park(parkedCores, cores);
    printNote("cores %d: applied when the search ends", cores);
}
