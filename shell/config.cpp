// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/config.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/settings.h"
#include "platform/console_out.h"
#include "platform/files.h"
#include "shell/note.h"
#include "shell/options.h"
#include "shell/words.h"

void setDefaultSettings() { settings = defaultSettings(); }

void applyConfigurationLine(const char* line, int edition) {
    // The key ends only at a blank, so "KEY=VALUE" is all key and matches nothing.
    const char* p = line;
    while (isBlank(*p)) ++p;
    const char* keyStart = p;
    while (*p != '\0' && !isBlank(*p)) ++p;
    const std::string key(keyStart, p);
    auto separates = [](char c) { return isBlank(c) || c == '=' || c == '\r' || c == '\n'; };
    while (*p != '\0' && separates(*p)) ++p;
    const char* valueStart = p;
    while (*p != '\0' && !separates(*p)) ++p;
    const std::string value(valueStart, p);
    if (key.empty() || value.empty()) return;
    applyConfigurationSetting(key.c_str(), value.c_str(), edition);
}

void loadConfiguration(const char* path, int edition) {
    setDefaultSettings();
    FileOpen opened;
    std::FILE* file = openRegularStream(path, "r", &opened);
    if (!file) {
        // A missing or unreadable file is no error; one that is not a file
        // at all (a pipe would block start-up) is worth a word.
        if (opened == FileOpen::NotRegular) {
            out("configuration file refused: %s (%s)\n", path, fileOpenReason(opened));
            outFlush();
        }
        return;
    }
    // Whole lines of any length: a long path is never cut.
    char* line = nullptr;
    std::size_t room = 0;
    while (getline(&line, &room, file) >= 0) applyConfigurationLine(line, edition);
    std::free(line);
    std::fclose(file);
}

namespace {
std::string configurationInUse;  // path of the file read at start-up, empty when none
}  // namespace

void loadLocatedConfiguration() {
    configurationInUse = locateConfigurationFile();
    if (configurationInUse.empty())
        setDefaultSettings();
    else
        loadConfiguration(configurationInUse.c_str());
}

void printConfigurationInUse() {
    if (configurationInUse.empty())
        printNote("configuration: no %s found, defaults in use", ConfigurationFile);
    else
        printNote("configuration: %s", configurationInUse.c_str());
}
