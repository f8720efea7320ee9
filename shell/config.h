// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file: lines "KEY VALUE" (or "KEY = VALUE") read once at
// start-up (shell/file_locations finds it, in the working folder first).
// Unknown keys and malformed lines are skipped without a message; nothing is
// ever written back.
#pragma once

#include "shell/edition.h"
#include "shell/file_locations.h"

constexpr const char* ConfigurationFile = ConfigurationFileName;

// Every setting to its default value.
void setDefaultSettings();
// Applies one configuration line (its line end may still be attached) with
// the keys and ranges of `edition` (31 or 30).
void applyConfigurationLine(const char* line, int edition = editionNumber);
// Defaults first, then the file at `path` if it can be opened, line by line
// whatever a line's length. A path that is not a regular file (a pipe, a
// folder) is refused with a line naming it.
void loadConfiguration(const char* path = ConfigurationFile, int edition = editionNumber);

// Every setting to its default, then the configuration found (if any).
void loadLocatedConfiguration();
// The note naming the configuration file in use, or saying there is none.
void printConfigurationInUse();
