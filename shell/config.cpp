#include "shell/config.h"

#include <cstdio>
#include <cstring>

#include "common/settings.h"
#include "search/tt.h"
#include "shell/words.h"

constexpr std::int32_t DefaultTtMask = 4194302;  // 64 MB
constexpr std::int32_t MinCacheMb = 32, MaxCacheMb = 128;
constexpr std::int32_t MinThreads = 1, MaxThreads = 8;

void setDefaultSettings() {
    settings = EngineSettings{};
    settings.optionFlags = FlagXboard | FlagPost;
    settings.ttMask = DefaultTtMask;
    settings.tablebaseCacheMb = MinCacheMb;
    settings.threads = 1;
    settings.minEgtbDepth = 3;
    settings.pruningType = 1;
    settings.multiPv = 1;
}

static std::int32_t clampTo(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value < low ? low : value > high ? high : value;
}

// On/off keys: the value 1 switches the bit on; any other value leaves it.
struct FlagKey {
    const char* key;
    std::uint32_t flag;
};
constexpr FlagKey flagKeys[] = {
    {"PONDER", FlagPonder},
    {"LEARN", FlagLearn},
    {"RESIGN", FlagResign},
    {"PRESERVE_HASH", FlagPreserveHash},
};

// Numeric keys taken as they convert.
struct NumberKey {
    const char* key;
    std::int32_t EngineSettings::*field;
};
constexpr NumberKey numberKeys[] = {
    {"MINOR_VS_PAWNS_SCORE", &EngineSettings::minorVsPawns},
    {"ROOK_VS_PAWNS_SCORE", &EngineSettings::rookVsPawns},
    {"ROOK_VS_MINOR_SCORE", &EngineSettings::rookVsMinor},
    {"TWO_MINORS_VS_ROOK_SCORE", &EngineSettings::twoMinorsVsRook},
    {"THREE_MINORS_VS_QUEEN_SCORE", &EngineSettings::threeMinorsVsQueen},
    {"TWO_ROOKS_VS_QUEEN_SCORE", &EngineSettings::twoRooksVsQueen},
    {"MATERIAL_IMPORTANCE", &EngineSettings::materialImportance},
    {"MIN_EGTB_DEPTH", &EngineSettings::minEgtbDepth},
    {"DRAW_CONTEMPT_SCORE", &EngineSettings::drawContempt},
    {"PRUNING_LEVEL", &EngineSettings::pruningLevel},
};

static void applySetting(const char* key, const char* value) {
    for (const FlagKey& entry : flagKeys) {
        if (std::strcmp(key, entry.key) != 0) continue;
        if (parseDecimal(value) == 1) settings.optionFlags |= entry.flag;
        return;
    }
    for (const NumberKey& entry : numberKeys) {
        if (std::strcmp(key, entry.key) != 0) continue;
        settings.*entry.field = parseDecimal(value);
        return;
    }
    if (std::strcmp(key, "TT_SIZE") == 0) {
        settings.ttMask = ttMaskForMegabytes(parseDecimal(value));
    } else if (std::strcmp(key, "EGTB_PATH") == 0) {
        std::snprintf(settings.tablebasePath, sizeof settings.tablebasePath, "%s", value);
    } else if (std::strcmp(key, "EGTB_CACHE_SIZE") == 0) {
        settings.tablebaseCacheMb = clampTo(parseDecimal(value), MinCacheMb, MaxCacheMb);
    } else if (std::strcmp(key, "MAX_THREADS") == 0) {
        settings.threads = clampTo(parseDecimal(value), MinThreads, MaxThreads);
    } else if (std::strcmp(key, "PRUNING_TYPE") == 0) {
        settings.pruningType = parseDecimal(value) == 0 ? 0 : 1;  // 0 Normal, else Smart
    }
}

void applyConfigurationLine(const char* line) {
    // The key ends only at a blank, so "KEY=VALUE" is all key and matches nothing.
    char key[ConfigurationPieceLength + 1];
    char value[ConfigurationPieceLength + 1];
    const char* p = line;
    while (isBlank(*p)) ++p;
    std::size_t n = 0;
    while (*p != '\0' && !isBlank(*p) && n < ConfigurationPieceLength) key[n++] = *p++;
    key[n] = '\0';
    auto separates = [](char c) { return isBlank(c) || c == '=' || c == '\r' || c == '\n'; };
    while (*p != '\0' && separates(*p)) ++p;
    std::size_t m = 0;
    while (*p != '\0' && !separates(*p) && m < ConfigurationPieceLength) value[m++] = *p++;
    value[m] = '\0';
    if (n == 0 || m == 0) return;
    applySetting(key, value);
}

void loadConfiguration(const char* path) {
    setDefaultSettings();
    std::FILE* file = std::fopen(path, "r");
    if (!file) return;
    char piece[ConfigurationPieceLength + 1];
    while (std::fgets(piece, sizeof piece, file)) applyConfigurationLine(piece);
    std::fclose(file);
}
