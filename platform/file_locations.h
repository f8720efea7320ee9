// SPDX-License-Identifier: GPL-3.0-or-later
// The folders the engine's files may live in, as the system names them: the
// working folder, the user's configuration and data folders of the XDG base
// directory rules, and the folder of the running program. Nothing here knows
// which files the engine looks for; the callers name them.
#pragma once

#include <initializer_list>
#include <string>

// The working folder as an absolute path; "." when it cannot be read.
std::string workingFolder();

// "$XDG_CONFIG_HOME/zarn", or "$HOME/.config/zarn" when that variable is
// unset, empty or not an absolute path. Empty when HOME is not usable either.
std::string userConfigFolder();
// "$XDG_DATA_HOME/zarn", or "$HOME/.local/share/zarn", by the same rule.
std::string userDataFolder();

// The folder that holds the running program (/proc/self/exe with every link
// resolved); empty when the system does not say.
std::string programFolder();
// The engine's shared data of an installation: "<program folder>/../share/
// games/zarn" (the programs are installed in PREFIX/games), written without
// the "..". Relative to the program, so a staged or moved tree works alike.
// Empty when the program folder is unknown.
std::string installedDataFolder();

// "<folder>/<name>", or an empty text when the folder is unknown (empty).
std::string pathIn(const std::string& folder, const char* name);

bool isRegularFile(const std::string& path);
bool isFolder(const std::string& path);

// The first candidate that names a regular file (links followed; empty
// candidates are skipped), or an empty text when none does. A place where
// the name is a folder, a pipe or a device holds no such file: the lookup
// goes on to the next place.
std::string firstRegularFile(std::initializer_list<std::string> candidates);
