// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <cstring>

#include "book/book.h"
#include "common/licence.h"
#include "platform/console_out.h"
#include "shell/config.h"
#include "shell/engine_name.h"

#ifndef ZARN_VERSION
#error "ZARN_VERSION must name the release (the build reads it from the file VERSION)"
#endif

const char releaseVersion[] = ZARN_VERSION;

namespace {

// The program's file name without its folder, for the usage line.
const char* programName(const char* invocation) {
    // A null or empty invocation falls back to "zarn".
    if (invocation == nullptr || invocation[0] == '\0') return "zarn";
    const char* slash = std::strrchr(invocation, '/');
    // Only the last '/' counts; when nothing follows it, the whole invocation is kept rather than
    // an empty name.
    return slash != nullptr && slash[1] != '\0' ? slash + 1 : invocation;
}

void printUsage(const char* invocation) {
    const char* name = programName(invocation);
    out("Usage: %s [/xboard | /CB GAMES.pgn | --help | --version]\n\n", name);
    out("%s is a chess engine for graphical front ends. It speaks the xboard protocol\n"
        "or UCI on its standard input and output; the first \"xboard\" or \"uci\" command\n"
        "chooses. Typed by hand, \"quit\" ends it.\n\n",
        engineName);
    out("  /xboard          accepted and ignored\n"
        "  /CB GAMES.pgn    build %s in the working folder from the games, then end\n"
        "  --help           print this text and end\n"
        "  --version        print the version and end\n\n",
        BookFileName);
    // Each %-13s pads its name to one column width; the third argument is empty so the
    // installed-book line reads as a continuation of the data-folder entry above it.
    out("Files, each taken from the first place that holds it:\n"
        "  %-13s the working folder, then $XDG_CONFIG_HOME/zarn (default ~/.config/zarn)\n"
        "  %-13s the working folder, then $XDG_DATA_HOME/zarn (default ~/.local/share/zarn),\n"
        "  %-13s then the installed book in <program folder>/../share/games/zarn\n"
        "  %-13s the folders of EGTB_PATH or NalimovPath, and $XDG_DATA_HOME/zarn/tablebases\n"
        "The memory report after \"xboard\" or \"uci\" names the files in use.\n",
        ConfigurationFile, BookFileName, "", "tablebases");
}

}  // namespace

// Returns true only for --help and --version, after printing and flushing; any other option prints
// nothing and returns false, leaving it to the caller.
bool printInformationOption(const char* option, const char* invocation) {
    if (std::strcmp(option, "--help") == 0) {
        printUsage(invocation);
    } else if (std::strcmp(option, "--version") == 0) {
        out("%s (release %s)\n%s\n%s\n", engineName, releaseVersion, BannerNotice, LicenceNotice);
    } else {
        return false;
    }
    // Flushed here because the caller is expected to end the program right after a true return.
    outFlush();
    return true;
}

void printInvalidOption(const char* invocation) {
    // Uses the same trimmed program name as the usage line, so the suggested command matches what
    // was typed.
    out("Invalid option! (%s --help lists the options)\n", programName(invocation));
}
