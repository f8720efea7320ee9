// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/xboard.h"

#include <cstdio>
#include <cstring>

#include "board/notation.h"
#include "book/book.h"
#include "shell/game.h"
#include "common/settings.h"
#include "search/tt.h"
#include "shell/clock_words.h"
#include "shell/engine_name.h"
#include "shell/edition.h"
#include "shell/game_control.h"
#include "shell/note.h"
#include "shell/options.h"
#include "shell/words.h"
#include "platform/console_out.h"
#include "tablebase/probe.h"

// The engine thinks on its own move: neither a ponder search nor analysis.
static bool thinkingOnOwnMove(Game& game) { return game.control.searching && !game.control.pondering && !game.analysing; }

static void printFeatures() {
    out("feature ping=1 setboard=1 san=0 time=1 draw=0\n");
    out("feature sigint=0 sigterm=0 reuse=1 analyze=1\n");
    out("feature myname=\"%s\" name=1\n", engineName);
    out("feature playother=1 colors=0\n");
    out(editionNumber == 30 ? "feature variants=\"normal\"\n" : "feature variants=\"normal,fischerandom\"\n");
    // The front end's own memory and core settings reach the engine.
    out("feature memory=1 smp=1\n");
    // The settings the front end shows in its own dialog; "option" sets them.
    if (editionNumber != 30) {
        out("feature option=\"BookFile -file %s\"\n", settings.bookFile.c_str());
        out("feature option=\"BestBookMove -check %d\"\n", hasFlag(FlagBestBookMove) ? 1 : 0);
    }
    out("feature done=1\n");
    outFlush();
}

static void levelCommand(Game& game, char* rest) {
    char* words[3];
    for (char*& word : words) {
        word = cutWord(rest);
        if (*word == '\0') {
            out("ERROR (wrong number of parameters): level <nmoves> <min> <inc>\n");
            outFlush();
            return;
        }
    }
    TimeControl& tc = game.clocks;
    tc.movesPerControl = readMovesPerControl(words[0]);
    tc.baseTime = readBaseTime(words[1]);
    tc.increment = readIncrement(words[2]);
    tc.maxDepth = MaxDepthPlies;
    tc.moveTimeLimit =
        clockLimit(tc.movesPerControl > 0 ? std::int32_t(2LL * tc.baseTime / tc.movesPerControl) : tc.baseTime);
    tc.clock[0] = tc.clock[1] = tc.baseTime;
    requestSearchEvent(game, SearchEvent::Abort);
}

static void depthCommand(Game& game, char* rest) {
    TimeControl& tc = game.clocks;
    tc.maxDepth = readDepthLimit(cutWord(rest));
    tc.movesPerControl = tc.baseTime = tc.increment = tc.moveTimeLimit = 0;
    tc.clock[0] = tc.clock[1] = 0;
}

static void fixedTimeCommand(Game& game, char* rest) {
    TimeControl& tc = game.clocks;
    const std::int32_t limit = clockLimit(secondsToCentiseconds(cutWord(rest)));
    tc.movesPerControl = tc.baseTime = tc.increment = 0;
    tc.maxDepth = MaxDepthPlies;
    tc.moveTimeLimit = tc.clock[0] = tc.clock[1] = limit;
}

// "time": the engine's clock in centiseconds, and from it the lag between
// the engine's own bookkeeping and the front end's clock.
static void engineClockCommand(Game& game, char* rest) {
    const std::int32_t t = readCentiseconds(cutWord(rest));
    TimeControl& tc = game.clocks;
    const int me = game.control.engineColour;
    if (me != White && me != Black) {
        // The engine will play the side not to move after the opponent's
        // move; a "go" makes it the side to move instead.
        tc.clock[game.pos.side ^ 1] = t;
        game.colourlessClocks[0] = t;
        return;
    }
    tc.lagEstimate = estimateLag((long long)tc.clock[me] - t, tc);
    tc.clock[me] = t;
}

static void opponentClockCommand(Game& game, char* rest) {
    const std::int32_t t = readCentiseconds(cutWord(rest));
    const int me = game.control.engineColour;
    const bool colourless = me != White && me != Black;
    const int opponent = colourless ? game.pos.side : me ^ 1;
    game.clocks.clock[opponent] = t;
    if (colourless) game.colourlessClocks[1] = t;
}

static void setboardCommand(Game& game, char* rest) {
    char* placement = cutWord(rest);
    char* side = cutWord(rest);
    char* castling = cutWord(rest);
    char* enPassant = cutWord(rest);
    std::snprintf(game.control.commandArgument, CommandArgumentSize, "%.80s %.1s %.4s %.2s", placement, side,
                  castling, enPassant);
    game.control.pendingCommand = CommandSetPosition;
    requestSearchEvent(game, SearchEvent::Abort);
}

// "variant NAME" after "new": Fischer random chess or normal chess from the
// next set-up on. A game still at its set-up is set up again under the new
// rules (xboard may send no "setboard" for the standard start).
static void variantCommand(Game& game, char* rest) {
    const char* name = cutWord(rest);
    if (editionNumber != 30 && std::strcmp(name, "fischerandom") == 0) {
        game.xboardChess960 = true;
    } else if (std::strcmp(name, "normal") == 0) {
        game.xboardChess960 = false;
    } else {
        out("Error (unsupported variant): %s\n", name);
        outFlush();
        return;
    }
    if (game.pos.historyPly > 0 || game.pos.chess960 == game.xboardChess960 || game.control.searching) return;
    std::snprintf(game.control.commandArgument, CommandArgumentSize, "%s", game.startText);
    game.control.pendingCommand = CommandSetPosition;
}

// "memory N": the hash table and the tablebase cache share N MB.
static void memoryCommand(char* rest) {
    const std::int32_t total = parseDecimal(cutWord(rest));
    if (total <= 0) {
        printNote("memory: no size in MB given, nothing changed");
        return;
    }
    useMemoryBudget(total);
}

// "cores N": search threads, at most the engine's maximum.
static void coresCommand(char* rest) {
    useCoreCount(parseDecimal(cutWord(rest)));
}

// "option NAME=VALUE" for the options announced in the features: a -file
// value runs to the end of the line, a -check value is 1 or 0.
static void optionCommand(char* rest) {
    while (isBlank(*rest)) ++rest;
    char* value = std::strchr(rest, '=');
    if (!value) return;
    *value++ = '\0';
    char none[] = "";
    if (std::strcmp(rest, "BookFile") == 0)
        setOption("bookfile", value, none, editionNumber);
    else if (std::strcmp(rest, "BestBookMove") == 0)
        setOption("bestbookmove", value[0] == '1' ? "true" : "false", none, editionNumber);
}

// "egtpath TYPE PATH": the tablebase folders, as the NalimovPath option sets them.
static void tablebasePathCommand(char* rest) {
    cutWord(rest);  // the kind of tables; the engine reads one kind
    const char* path = cutWord(rest);
    setOption("nalimovpath", path, rest, editionNumber);
}

// While analysing, a running search names its best move so far at its next
// poll.
static void hintCommand(Game& game) {
    Move hint = 0;
    if (game.control.pondering) {
        hint = game.control.ponderMove;
    } else if (game.analysing) {
        if (game.control.searching) {
            requestSearchStatus(game, StatusWanted::Hint);
            return;
        }
        hint = game.lastSearch.line[0];
    }
    if (hint == 0) return;
    out("Hint: %s\n", frontEndMoveText(game, hint));
    outFlush();
}

// Castling as xboard writes it in Fischer random chess: O-O or O-O-O (also
// with zeros or lower case), perhaps with a check mark. The castle flag, or 0.
static Move castlingWord(const char* word) {
    const char lead = word[0];  // the reader may have lowered the case
    if ((lead != 'O' && lead != 'o' && lead != '0') || word[1] != '-' || word[2] != lead) return 0;
    const char* rest = word + 3;
    Move flag = ShortCastleFlag;
    if (rest[0] == '-' && rest[1] == lead) {
        flag = LongCastleFlag;
        rest += 2;
    }
    if (rest[0] == '+' || rest[0] == '#') ++rest;
    return rest[0] == '\0' ? flag : 0;
}

bool readMoveWord(const char* word, PendingMove* out) {
    *out = PendingMove{-1, -1, 0};
    if (const Move flag = castlingWord(word)) {
        *out = PendingMove{CastlingWordSquare, CastlingWordSquare, 0, flag};
        return true;
    }
    // Two squares, then at most a promotion piece; nothing past the terminator is read.
    for (int i = 0; i < 4; ++i) {
        const char c = word[i];
        if (i % 2 == 0 ? c < 'a' || c > 'h' : c < '1' || c > '8') return false;
    }
    const char letter = word[4];
    if (letter != '\0' && (word[5] != '\0' || std::strchr("nbrqNBRQ", letter) == nullptr)) return false;
    const int from = (word[0] - 'a') + 8 * (word[1] - '1');
    const int to = (word[2] - 'a') + 8 * (word[3] - '1');
    *out = PendingMove{from, to, static_cast<unsigned char>(letter)};
    return true;
}

// A word shaped like a move in coordinate notation (letter, digit, letter,
// digit, and perhaps one more character), whether or not it names squares.
static bool looksLikeMoveWord(const char* word) {
    if (castlingWord(word)) return true;
    const std::size_t n = std::strlen(word);
    if (n != 4 && n != 5) return false;
    for (int i = 0; i < 4; ++i) {
        const char c = word[i];
        if (i % 2 == 0 ? c < 'a' || c > 'z' : c < '0' || c > '9') return false;
    }
    return true;
}

// The opponent played the move the engine ponders on: same squares, and for
// a promotion the same piece.
static bool isPonderHit(Game& game, const PendingMove& received) {
    const Move expected = game.control.ponderMove;
    if (received.castling) return (expected & CastleFlags) == received.castling;
    if (received.from != fromSquare(expected) || received.to != toSquare(expected)) return false;
    if (!isPromotion(expected)) return true;
    int letter = received.promotion;
    if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
    return letter == pieceLetters[promotionType(expected)];
}

static void unknownCommand(const char* word) {
    out("Error (unknown command): %s\n", word);
    outFlush();
}

static void moveWord(Game& game, const char* word) {
    if (thinkingOnOwnMove(game)) return;  // the front end must not move while the engine thinks
    if (!looksLikeMoveWord(word)) {
        unknownCommand(word);
        return;
    }
    PendingMove received;
    if (!readMoveWord(word, &received)) {
        reportIllegalMove(word);
        return;
    }
    game.control.pendingMove = received;
    requestSearchEvent(game, SearchEvent::Abort);
    if (game.control.pondering && isPonderHit(game, received)) {
        // The move is on the board already: the ponder search becomes the real one.
        game.control.lastPlyIndex++;
        game.control.pendingMove = PendingMove{-1, -1, 0};
        requestSearchEvent(game, SearchEvent::PonderHit);
    }
}

// Commands a front end may send that have nothing to do here: replies to the
// features ("accepted", "rejected"), GNU Chess's "random", and "?" while the
// engine does not think on its own move.
static bool isIgnoredCommand(const char* word) {
    return std::strcmp(word, "accepted") == 0 || std::strcmp(word, "rejected") == 0 ||
           std::strcmp(word, "random") == 0 || std::strcmp(word, "?") == 0;
}

// "bk": the book moves of the game position with their figures, from the
// second section of the book when a word follows.
static void bookCommand(Game& game, char* rest) {
    const int section = cutWord(rest)[0] != '\0' ? 1 : 0;
    bookChooseMove(game.pos, section, BookMode::List, currentBookGame(game));
}

void xboardLostLine(Game& game, const char* word) {
    auto is = [word](const char* name) { return std::strcmp(word, name) == 0; };
    const bool changesPosition = is("setboard") || is("new") || is("undo") || is("remove") ||
                                 (looksLikeMoveWord(word) && !thinkingOnOwnMove(game));
    if (changesPosition) refuseLostPosition(game, "a line that would have changed the position was lost");
}

void xboardCommand(Game& game, const char* word, char* rest) {
    auto is = [word](const char* name) { return std::strcmp(word, name) == 0; };
    GameControl& gc = game.control;
    if (is("xboard")) {
        printFeatures();
    } else if (is("analyze")) {
        gc.pendingCommand = CommandAnalyze;
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is(".")) {
        // The running search answers at its next poll; none runs, none answers.
        if (game.analysing && game.control.searching) requestSearchStatus(game, StatusWanted::Analysis);
    } else if (is("bk")) {
        if (!game.control.searching) bookCommand(game, rest);
    } else if (is("computer")) {
        settings.optionFlags |= FlagComputer;
    } else if (is("draw")) {
        // The engine neither accepts nor offers draws.
    } else if (is("exit")) {
        // Outside analysis there is nothing to leave: the limits and a
        // search of the engine's own move stay as they are.
        if (!game.analysing) return;
        leaveAnalysis(game);
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("force")) {
        if (gc.forceMode) return;
        gc.pendingCommand = CommandForce;
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("go")) {
        if (thinkingOnOwnMove(game)) return;
        gc.pendingCommand = CommandGo;
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("hard")) {
        settings.optionFlags |= FlagPonder;
    } else if (is("hint")) {
        hintCommand(game);
    } else if (is("easy")) {
        settings.optionFlags &= ~FlagPonder;
        if (gc.pondering) requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("level")) {
        levelCommand(game, rest);
    } else if (is("new")) {
        game.xboardChess960 = false;
        gc.pendingCommand = CommandNewGame;
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("ping")) {
        const char* tag = cutWord(rest);
        requestSearchEvent(game, SearchEvent::Abort);
        out("pong %s\n", tag);
        outFlush();
    } else if (is("playother")) {
        gc.engineColour = game.pos.side ^ 1;
        gc.forceMode = 0;
        forgetColourlessClocks(game);
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("post")) {
        settings.optionFlags |= FlagPost;
    } else if (is("nopost")) {
        settings.optionFlags &= ~FlagPost;
    } else if (is("quit")) {
        gc.pendingCommand = CommandQuit;
        game.analysing = 0;
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("remove")) {
        std::snprintf(gc.commandArgument, CommandArgumentSize, "2");
        gc.pendingCommand = CommandTakeBack;
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("result")) {
        gc.gameOver = 1;
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("setboard")) {
        setboardCommand(game, rest);
    } else if (is("variant")) {
        variantCommand(game, rest);
    } else if (is("sd")) {
        depthCommand(game, rest);
    } else if (is("st")) {
        fixedTimeCommand(game, rest);
    } else if (is("time")) {
        engineClockCommand(game, rest);
    } else if (is("otim")) {
        opponentClockCommand(game, rest);
    } else if (is("undo")) {
        gc.commandArgument[0] = '\0';
        gc.pendingCommand = CommandTakeBack;
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("?") && thinkingOnOwnMove(game)) {
        requestSearchEvent(game, SearchEvent::MoveNow);
    } else if (is("memory")) {
        memoryCommand(rest);
    } else if (is("cores")) {
        coresCommand(rest);
    } else if (is("egtpath")) {
        tablebasePathCommand(rest);
    } else if (is("option") && editionNumber != 30) {
        optionCommand(rest);
    } else if (is("name") || is("protover")) {
        // Nothing to do: the features were announced on "xboard".
    } else if (isIgnoredCommand(word)) {
    } else {
        moveWord(game, word);
    }
}
