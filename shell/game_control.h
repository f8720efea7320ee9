// SPDX-License-Identifier: GPL-3.0-or-later
// Game control: what the main loop does with a game. It thinks when the
// engine is to move, announces the move in the protocol in force, keeps the
// clocks, ponders, applies the front end's moves, carries out the commands
// the protocol handlers left pending, and recognises the end of the game.
// Everything here runs on the main thread.
#pragma once

#include "board/position.h"
#include "book/book.h"
#include "shell/game.h"
#include "search/root_state.h"

// Starts a new game from the initial position; the hash tables are
// cleared when asked.
void newGame(Game& game, bool clearTables);

// The engine's turn: search (or ponder), announce the move, charge the
// clock, check the result, and possibly go on pondering. Returns when no
// ponder search follows. The search reads commands through `poll`, whose
// owner is the game.
void think(Game& game, SearchEvent (*poll)(void* owner));

// The options in force, as a search plays with them.
SearchOptions searchOptionsInForce();

// Main loop steps: play the move the front end sent, then carry out the
// pending command.
void applyPendingMove(Game& game);
void runPendingCommand(Game& game);

// Sets the game position from a "setboard" FEN or a UCI "M <fen>" text (the
// ParkedMovesMark, a blank and the FEN) whose
// moves wait in the game's parked moves. A FEN that cannot be set up is refused in
// the protocol's words; the game then has no position (below) until a new
// game or a position that can be set up. A UCI move list ends, with a word,
// at the first text that is not a legal move. An argument beginning with
// RefusedPositionMark is refused with the text after the mark as reason; the
// mark is a line feed, which no input line holds.
void setPositionCommand(Game& game, const char* argument);
constexpr char RefusedPositionMark = '\n';
constexpr char ParkedMovesMark = 'M';

// The last position given could not be set up: no move is played, searched
// or accepted until a new game or another position.
bool gameHasNoPosition(Game& game);

// A line that would have set or changed the game's position was lost (too
// long for the input buffer): the game has no position, for `reason` (a
// text that lives as long as the program), as after a FEN that cannot be set
// up. A running search ends without a move, as the lost line would have
// ended it; the board itself is left alone, since the search may be using it.
void refuseLostPosition(Game& game, const char* reason);

// What the book needs to know of the current game.
BookGame currentBookGame(Game& game);

// Leaves analysis, if on, putting back the limits saved when it began.
void leaveAnalysis(Game& game);

// "Illegal move: <text>": a front-end move the engine does not play.
void reportIllegalMove(const char* text);

// Announces mate, stalemate, repetition, the fifty-move rule or
// insufficient material, and ends the game where the result is final.
void checkResult(Game& game);

// Stops play when the game record is full; tells a waiting UCI front end
// that no move will come.
void stopAtFullRecord(Game& game);

// Plays `move` on the game position as a game move: its SAN (with "+" on
// check) goes to its move text slot. Returns false when it cannot be
// made (the position is then unchanged).
bool playGameMove(Game& game, Move move);

// The generated move of the game position from `from` to `to`, or 0 (makeMove
// still tests whether it leaves the king in check); a promotion gets the
// piece named by `promotionLetter` (queen unless b, n, r). `castling` is the
// castle flag the move must carry (0: no castling): in Chess960 a castling
// king may go where a plain king step goes, or stay where it stands.
Move findGameMove(Game& game, int from, int to, int promotionLetter, Move castling = 0);

// The set-up of the next position is a Fischer random one: UCI_Chess960
// under UCI, "variant fischerandom" under xboard.
bool chess960Wanted(const Game& game);
// A move in the words the front end reads: the xboard coordinates, UCI's
// lower-case promotions; in Chess960 castling as king takes rook (UCI) or
// O-O and O-O-O (xboard).
const char* frontEndMoveText(const Game& game, Move move);
