// SPDX-License-Identifier: GPL-3.0-or-later
// The opening book as the engine uses it: opened once (the shell finds the
// file), asked for a move of the game position, listed for the xboard
// "bk" command, and taught by the outcome of the engine's book lines.
// Only the main thread uses it, between searches.
#pragma once

#include "board/position.h"

constexpr const char* BookFileName = "ZarnBook.bin";

// Opens the book at `path` unless a book is open. A missing or unreadable
// file means no book; nothing is printed. A book that may be read but not
// written is played from without learning, and one that is not a regular
// file is refused; each is said once a run, in the protocol's form of a note
// ("info string" or a "#" line), the first only while learning is on.
void bookOpenPath(const char* path);
// Says that the open book cannot learn, when learning is on and the book
// was opened read-only; called again when learning is switched on.
void bookNoteLearningCannotWrite();
// Opens the book found under the engine's book name: as bookOpenPath does,
// unless the file is a sound Polyglot book, which is then played from as
// such and never written.
void bookOpenFound(const char* path);
// Opens the book a user named, told by its contents: a Zarn book as
// bookOpenPath does, a Polyglot book for playing only (it never learns and
// is never written). A file that is neither, or a Polyglot book that fails
// its checks, is refused with a note that says why; no book is then in use.
void bookOpenNamed(const char* path);
void bookClose();
// Either book is open.
bool bookIsOpen();
bool bookIsPolyglot();

enum class BookMode : int {
    Play = 0,  // the game's request: with xboard a thinking line names the candidates
    List = 1,  // "bk": a table of the candidates and their figures
};

// What the book needs to know of the game besides its position.
struct BookGame {
    bool fromSetUp;          // the game began from a FEN, not the initial position
    bool opponentIsProgram;  // xboard "computer" or UCI_Opponent
};

// A book move of `pos` from section 0 or 1, or 0 when it has none (always
// for a Chess960 position: the book holds standard chess only). Every
// candidate passed over for its skip count has that count lowered in the
// file. Prints the candidates under the xboard protocol only.
// From a Polyglot book (which has section 0 only, and may hold Chess960
// positions): a draw weighted by the entries' weights, or the heaviest
// move with FlagBestBookMove.
Move bookChooseMove(Position& pos, int section, BookMode mode, const BookGame& game);

// The candidates bookChooseMove draws from, heaviest first, with their
// weights (at most MaxMovesPerPosition, 0 when none); for the tools that
// show or convert a book. A Zarn book opened read-write has its skip counts
// lowered as by a choice.
struct BookCandidate {
    Move move;
    int weight;
};
int bookCandidates(Position& pos, int section, const BookGame& game, BookCandidate* candidates);

// The open book holds `pos`: a Polyglot book has entries of it (moves from
// it), the engine's own book an entry of it (it was reached in the games).
bool bookHasPosition(const Position& pos);

// A position the engine's own book knows less often than this (in games)
// is no candidate, unless it has a score.
constexpr int BookMinFrequency = 5;

// The learning pass after the game has left the book: replays the game and
// writes the result seen from the engine's side (+1 for a score of at least
// 200 centipawns, -1 for at most -200) into the entries of the positions
// its book moves led to. `lastBookPly` is the ply of the last book move;
// `pos` is unchanged. A book opened read-only is never written, nor is the
// book taught by a Chess960 game (pos.chess960).
void bookLearn(const Position& pos, int lastBookPly, int score, const BookGame& game);

// The uniform generator over 0..BookRandomMax the choice is drawn from: the
// library's rand() (seeded at start-up) scaled to that range; tests put a
// fixed sequence here.
constexpr int BookRandomMax = 32767;
extern int (*bookRandom)();
