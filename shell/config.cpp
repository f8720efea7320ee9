#include "shell/config.h"

#include <cstdio>

#include "common/settings.h"
#include "shell/options.h"
#include "shell/words.h"

void setDefaultSettings() { settings = defaultSettings(); }

void applyConfigurationLine(const char* line, int edition) {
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
    applyConfigurationSetting(key, value, edition);
}

void loadConfiguration(const char* path, int edition) {
    setDefaultSettings();
    std::FILE* file = std::fopen(path, "r");
    if (!file) return;
    char piece[ConfigurationPieceLength + 1];
    while (std::fgets(piece, sizeof piece, file)) applyConfigurationLine(piece, edition);
    std::fclose(file);
}
