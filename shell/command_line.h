// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line words that only print something and end the program,
// before any configuration is read or protocol started: "--help" and
// "--version". Both write to standard output; the program then exits with 0.
#pragma once

// The release number of the source tree (the one line of the file VERSION).
extern const char releaseVersion[];

// Prints the text `option` asks for and returns true; false for any other
// word (including the design's "/xboard" and "/CB"). `invocation` is argv[0],
// shown in the usage line.
bool printInformationOption(const char* option, const char* invocation);

// The answer to any other option, which the program ends after with 0: it
// names the option that lists them all.
void printInvalidOption(const char* invocation);
