// SPDX-License-Identifier: GPL-3.0-or-later
// The game the protocol handlers and game control share: what the front
// end asked for (pending command and move), the clocks, the requests to a
// running search. The handlers only record requests here; the main loop,
// game control and the running search's poll act on them.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/move_list.h"
#include "board/position.h"
#include "common/game_state.h"
#include "search/control.h"
#include "search/root_state.h"

// The status line a handler asked of the running search.
enum class StatusWanted : std::int32_t {
    None,
    Analysis,  // xboard "." while analysing: "stat01: ..."
    Hint,      // xboard "hint" while analysing: the best move so far
};

// Commands left by the protocol handlers for the main loop.
enum PendingCommand : std::int32_t {
    CommandNone = 0,
    CommandNewGame = 1,
    CommandTakeBack = 2,
    CommandGo = 6,
    CommandForce = 7,
    CommandSetPosition = 9,
    CommandAnalyze = 10,
    CommandQuit = 11,
};

constexpr int CommandArgumentSize = 128;  // bytes including the terminator

// A move received from the front end; from = to = -1 when none.
struct PendingMove {
    std::int32_t from;  // 0 = a1 .. 63 = h8
    std::int32_t to;
    std::int32_t promotion;  // letter as received, 0 when none
    Move castling = 0;       // the castle flag of an O-O or O-O-O word (squares CastlingWordSquare then)
};
// The from- and to-square of a waiting O-O or O-O-O word: no square of the
// board, but not negative, as a waiting move's from-square is.
constexpr std::int32_t CastlingWordSquare = 64;

// After a book move, and in a new game, the book is asked again until this
// many moves in a row had to be searched.
constexpr std::int32_t BookTries = 3;

struct GameControl {
    std::int32_t engineColour;  // 0 white, 1 black, 6 none
    std::int32_t forceMode;
    std::int32_t gameOver;
    std::int32_t pendingCommand;  // PendingCommand
    char commandArgument[CommandArgumentSize];
    PendingMove pendingMove;
    std::int32_t pondering;    // cleared when the ponder hit is handed to the search
    std::uint32_t ponderMove;  // move word
    std::int32_t bookTries;  // searched moves left before the book is no longer asked
    std::int32_t lastBookPly;
    std::int32_t resignCount;
    std::int32_t lastPlyIndex;        // historyPly - 1 after each move, -1 after a new game
    std::int32_t savedMoveTimeLimit;  // centiseconds, while analysing
    std::int32_t savedMaxDepth;       // plies, while analysing
    std::uint32_t thinkStart;         // game clock (ms) when thinking began
    // The running search, and what the handlers ask of it: the event its
    // next poll receives (Read when none) and the status line wanted.
    bool searching;
    SearchEvent searchEvent;
    StatusWanted statusWanted;
};

// One slot per game ply: the SAN of the move played at that ply, with "+"
// for a check and "#" for a mate. A text longer than seven characters is
// cut so that the terminator always fits.
constexpr int MoveTextSize = 8;

// UCI "go ... searchmoves": the words as given, until the search starts; a
// whole input line fits.
constexpr int SearchMovesTextSize = 4096;

// UCI "go nodes N" and "go mate N" (0 = none). Like the clock limits they
// stay for a "go" that names no limit of its own. The "searchmoves" words
// become the move list (zero-terminated, empty for all moves) when the
// search starts.
struct GoLimits {
    std::uint64_t nodes = 0;
    int mateMoves = 0;
    int moveTime = 0;  // centiseconds: "movetime" given beside the clocks caps the move; 0 = none
    Move searchMoves[MaxRootMoves + 1] = {};
};

// UCI "position ... moves": the moves given, in coordinates, wait until game
// control plays them on the position set up.
constexpr int MaxParkedMoves = MaxHistoryPly - 1;

// The game the protocol handlers and game control share, passed to each of
// them: the position and its move texts, what the front end asked for, the
// clocks and limits, and what the game's searches remember.
struct Game {
    Position pos;
    char moveText[MaxHistoryPly][MoveTextSize];
    // The text the game started from: empty for the initial position, else
    // the FEN of "setboard" or "position fen".
    char startText[CommandArgumentSize];
    GameControl control;
    TimeControl clocks;
    bool analysing;  // xboard "analyze", UCI "go infinite"
    // xboard "variant fischerandom" since the last "new": the positions set
    // up are Fischer random ones (UCI asks it by the UCI_Chess960 option).
    bool xboardChess960;
    GoLimits go;
    char searchMovesText[SearchMovesTextSize];
    // A UCI position's move words until they are played; `parkedCount` of them.
    char parked[MaxParkedMoves][MoveTextSize];
    int parkedCount;
    // Why the last position given was refused; null while the game has one.
    const char* positionRefusal;
    // xboard "time" and "otim" received while the engine had no colour
    // (centiseconds, -1 when none came since): a "go" gives the engine the
    // first and its opponent the second.
    std::int32_t colourlessClocks[2] = {-1, -1};
    SearchMemory memory;
    SearchResult lastSearch;  // its best line gives the move, the ponder move and the hint
    MoveStack moves;          // the game position's legal moves, at ply 0
};

// The engine's game. Handlers and game control take the game they act on;
// the option table, which the configuration file also drives, acts on this
// one.
extern Game theGame;

inline void forgetColourlessClocks(Game& game) { game.colourlessClocks[0] = game.colourlessClocks[1] = -1; }

// What a handler asks of the running search: it is handed over at the
// search's next poll (a later request replaces an earlier one). A ponder
// hit makes the ponder search the engine's own at once.
void requestSearchEvent(Game& game, SearchEvent event);
// The status line wanted from the running search, printed at its next poll.
void requestSearchStatus(Game& game, StatusWanted what);
// What the line just read asks of the running search: the event requested,
// else new clocks when the clocks differ from `before`, else the status
// wanted, else Read. The request is taken.
SearchEvent takeSearchEvent(Game& game, const TimeControl& before);
