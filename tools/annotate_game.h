// SPDX-License-Identifier: GPL-3.0-or-later
// The annotator's work on one game: every chosen move of the main line is
// searched, the position before it for the engine's best move and score,
// and the move played restricted at the root to itself, to the same limit.
// Its score goes into a comment from White's side ({+0.35/14}, mates as
// {#5/14} or {#-3/14}); when it loses at least a margin against the best
// move, the move gets a NAG ($6, $2 or $4) and the engine's line becomes a
// variation. Book moves get a {book} comment instead and are not searched.
#pragma once

#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/polyglot.h"
#include "pgn/pgn.h"
#include "search/root_state.h"

// A loss is measured between scores held within +-LossScoreCap centipawns
// (a mate counts as that much), so that one missed mate does not swamp an
// average and a slower mate is no mistake.
constexpr int LossScoreCap = 1000;
// The engine's line as a variation is cut after this many plies.
constexpr int VariationPlies = 10;

constexpr SearchOptions annotatorSearchOptions() {
    SearchOptions o;
    o.preserveHash = true;
    o.drawContempt = 0;
    return o;
}

struct AnnotateOptions {
    int timeCs = 100;  // centiseconds per search when depth is 0
    int depth = 0;     // displayed plies per search, 0 to search by time
    int fromMove = 1;  // move numbers annotated, both included
    int toMove = 1 << 30;
    bool sides[2] = {true, true};  // white, black
    std::string player;            // only this player's moves when not empty
    // Losses (centipawns) from which a move is dubious ($6), a mistake ($2)
    // and a blunder ($4).
    int margins[3] = {50, 100, 300};
    // Read only: a book move is one whose position the book holds (a Zarn
    // book) or one the book lists for the position before it (a Polyglot
    // book), in a game of standard chess. At most one of the two is set.
    BookFile* book = nullptr;
    const PolyglotBook* polyglot = nullptr;
    // How each search plays: the tables stay between the searches of a game
    // (they are cleared when a game begins), and draws count 0 for both sides.
    SearchOptions search = annotatorSearchOptions();
};

// One annotated move of the main line.
struct MoveVerdict {
    int plyIndex = 0;    // 0 for the game's first move
    int moveNumber = 0;
    int side = 0;        // the mover
    int whiteScore = 0;  // centipawns from White's side (a mate beyond +-MateBound)
    int loss = 0;        // centipawns within the cap, never below 0
    int nag = 0;         // 0, NagDubious, NagMistake or NagBlunder
};

struct GameReport {
    std::vector<MoveVerdict> moves;
    int plies = 0;  // moves of the main line
};

// Called before each move is searched.
struct AnnotateProgress {
    void (*beforeMove)(void* context, int moveNumber, int side) = nullptr;
    void* context = nullptr;
};

// The main-line moves the options choose; book moves are still counted.
int movesToAnnotate(const PgnGame& game, const AnnotateOptions& options);

// Annotates the game in place and reports each annotated move. Clears the
// transposition table first, so that the result depends on this game alone.
GameReport annotateGame(PgnGame& game, const AnnotateOptions& options, const AnnotateProgress& progress);

// "+0.35", "-1.20", "#3", "#-2": a score of the side to move turned to White's side.
std::string scoreText(int score, int side);

// The NAG for a loss (0 for none).
int nagForLoss(int loss, const int margins[3]);
