// SPDX-License-Identifier: GPL-3.0-or-later
// Which configuration file and which opening book the engine uses. Each is
// looked for in the working folder first, then in the user's own folder
// (XDG configuration and data folders); the book last in the data folder of
// the installation the program belongs to. The first place that holds the
// name as a regular file is used; a folder, pipe or device of that name is
// passed over.
// The notes of the memory report name the file in use.
#pragma once

#include <string>

constexpr const char* ConfigurationFileName = "zarn.cfg";

// zarn.cfg: working folder, then the user's configuration folder. Empty when
// there is none.
std::string locateConfigurationFile();
// ZarnBook.bin: working folder, the user's data folder, then the installed
// default book. Empty when there is none.
std::string locateBookFile();

// Opens the book the user named (settings.bookFile, either format) or else
// the book found, unless a book is open; a book the engine may not write is
// opened by the book's own rules like any other.
void openLocatedBook();

// The note naming the book in use, or saying there is none.
void printBookInUse();
// A note with the number of tables found in the tablebase folders.
void printTablebasesFound();
