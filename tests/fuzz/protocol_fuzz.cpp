// SPDX-License-Identifier: GPL-3.0-or-later
// A session of either protocol on arbitrary bytes, run the way the program
// runs it. The first byte chooses the protocol (even: xboard, odd: UCI); the
// rest is the front end's input, read as a redirected file by the engine's
// own input reader, so that line ends, over-long lines and the end of the
// input take their real paths. Lines go through the dispatcher, the main
// loop's steps carry out what they leave pending, and the engine thinks
// whenever it is its turn, with the search reading the next lines as it does
// in a game. The sanitizers watch every step; a session must also end.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "shell/game.h"
#include "common/settings.h"
#include "search/tt.h"
#include "shell/app.h"
#include "shell/config.h"
#include "shell/dispatch.h"
#include "shell/engine_name.h"
#include "shell/game_control.h"
#include "shell/input_reader.h"
#include "shell/words.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Every search is cut to this depth (plies) so that one session runs in
// milliseconds; time limits and stop commands still end searches early.
constexpr int FuzzDepthPlies = 2;
// A small table keeps the per-session allocation and clearing cheap.
constexpr int FuzzHashMb = 1;

// "si" runs the fixed-depth benchmark, seconds of searching that no input
// changes: sessions that ask for it are left out. Lines are cut at either
// line-end character here, so no reading of line ends lets one through.
bool asksForBenchmark(const std::string& session) {
    std::size_t start = 0;
    while (start < session.size()) {
        std::size_t end = session.find_first_of("\r\n", start);
        if (end == std::string::npos) end = session.size();
        std::size_t i = start;
        while (i < end && isBlank(session[i])) ++i;
        const auto ends = [&](std::size_t at) { return at == end || isBlank(session[at]) || session[at] == '\0'; };
        if (i + 2 <= end && std::tolower(session[i]) == 's' && std::tolower(session[i + 1]) == 'i' && ends(i + 2))
            return true;
        start = end + 1;
    }
    return false;
}

// The main loop of the program, with the depth cut before every search. It
// ends where the program ends: at a quit, or at the end of the input.
void runMainLoop() {
    for (;;) {
        stopAtFullRecord(theGame);
        theGame.control.pendingCommand = CommandNone;
        theGame.control.commandArgument[0] = '\0';
        if (theGame.analysing) theGame.control.engineColour = theGame.pos.side;
        if (!theGame.control.gameOver && theGame.control.engineColour == theGame.pos.side) {
            theGame.clocks.maxDepth = std::min(theGame.clocks.maxDepth, FuzzDepthPlies);
            think(theGame, pollSearchInput);
        }
        while (theGame.control.pendingCommand == CommandNone && theGame.control.pendingMove.from < 0) pollCommand(theGame, true);
        if (theGame.control.pendingCommand == CommandQuit) return;
        applyPendingMove(theGame);
        runPendingCommand(theGame);
    }
}

// The state the program starts with, a small hash table, and the input
// reader on `fd` as on a redirected file.
void startSession(int fd) {
    setDefaultSettings();
    setEngineName(nullptr);
    settings.ttMask = ttMaskForMegabytes(FuzzHashMb);
    theGame.control.searching = false;
    theGame.analysing = 0;
    theGame.control.searchEvent = SearchEvent::Read;
    startInputReaderOn(inputReader, fd);
    inputReader.lostLine = lostLineCommand;  // as the engine installs it
    settings.optionFlags |= FlagInputFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool uci = (data[0] & 1) != 0;
    const std::string session = fuzz::asText(data + 1, size - 1);
    if (asksForBenchmark(session)) return -1;

    const int fd = memfd_create("session", 0);
    if (fd < 0) return 0;
    if (write(fd, session.data(), session.size()) != static_cast<ssize_t>(session.size()) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return 0;
    }
    fuzz::silenceOutput();
    startSession(fd);
    char protocol[8];
    std::strcpy(protocol, uci ? "uci" : "xboard");
    dispatchCommand(theGame, protocol);
    theGame.control.ponderMove = 0;
    runMainLoop();

    freeAll();
    close(fd);
    return 0;
}
