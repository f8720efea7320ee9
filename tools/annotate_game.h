// SPDX-License-Identifier: GPL-3.0-or-later
// The annotator's work on one game: the position before every chosen move
// of the main line is searched once, for the engine's best move and, in the
// same iterations, the move played with its own score. The score goes into
// a comment from White's side ({+0.35/14 [%eval 0.35]}, mates as #5/14
// and [%eval #5]); a move that loses the mover enough of the expected score (win
// plus half a draw, by the win/draw/loss model) gets a NAG ($6, $2 or $4)
// and the engine's line becomes a variation. Book moves get a {book}
// comment instead and are not searched.
#pragma once

#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/polyglot.h"
#include "pgn/pgn.h"
#include "search/root_state.h"
#include "search/wdl.h"

// The centipawn loss of the summary is measured between scores held within
// +-LossScoreCap centipawns (a mate counts as that much), so that one missed
// mate does not swamp an average and a slower mate is no mistake.
constexpr int LossScoreCap = 1000;
// A move this close to the best move's score (centipawns) is never marked:
// the search cannot tell such moves apart.
constexpr int NearBestCentipawns = 10;
// Expected score (per mille) from which a position is decided for the side
// to move, or at most this far from 0 against it: a move from a decided
// position that keeps it decided the same way is never marked.
constexpr int DecidedPerMille = 900;

// How a score comment is written: "+0.35/14" (the engine's text), "[%eval
// 0.35]" (the command that GUIs and databases read), or both in one comment.
enum class ScoreFormat { Text, Eval, Both };
// The engine's line as a variation is cut after this many plies.
constexpr int VariationPlies = 10;

// Displayed plies each position is searched to by default.
constexpr int DefaultAnnotateDepth = 12;

constexpr SearchOptions annotatorSearchOptions() {
    SearchOptions o;
    o.preserveHash = true;
    o.drawContempt = 0;
    return o;
}

struct AnnotateOptions {
    int timeCs = 100;  // centiseconds per search when depth is 0
    // Displayed plies per search, 0 to search by time. The default makes the
    // marks the same whatever the number of threads on the games tried.
    int depth = DefaultAnnotateDepth;
    int fromMove = 1;  // move numbers annotated, both included
    int toMove = 1 << 30;
    bool sides[2] = {true, true};  // white, black
    std::string player;            // only this player's moves when not empty
    // Lost expected score (per mille of a point) from which a move is
    // dubious ($6), a mistake ($2) and a blunder ($4).
    int margins[3] = {100, 200, 300};
    ScoreFormat format = ScoreFormat::Both;
    // Score comments already on an annotated move (an engine's "+0.10/11
    // 0.6", a [%eval] command) are taken out before the new one is added.
    bool replaceScores = false;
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

// The game's White or Black tag (by `side`) is the name, letter case aside.
bool playsSide(const PgnGame& game, const std::string& name, int side);

// The main-line moves the options choose; book moves are still counted.
int movesToAnnotate(const PgnGame& game, const AnnotateOptions& options);

// Annotates the game in place and reports each annotated move. Clears the
// transposition table first, so that the result depends on this game alone.
GameReport annotateGame(PgnGame& game, const AnnotateOptions& options, const AnnotateProgress& progress);

// "+0.35", "-1.20", "#3", "#-2": a score of the side to move turned to White's side.
std::string scoreText(int score, int side);
// "[%eval 0.35]", "[%eval -1.20]", "[%eval #-2]": the same score as the
// comment command GUIs and databases read (pawns, White's side).
std::string evalCommand(int score, int side);

// The two scores of a move, from the mover's view (centipawns), judged:
// the expected score lost by the move and the NAG it earns (0 for none).
struct MoveJudgement {
    int lostChances = 0;  // per mille
    int nag = 0;
};
MoveJudgement judgeMove(int bestScore, int playedScore, int material, const int margins[3]);

// The comment text is only an engine's score: "+0.10/11 0.6", "-1.20",
// "#-3/14", "(0.35)"; [%eval] commands are taken out of a longer text by
// withoutEvalCommands.
bool isScoreComment(const std::string& text);
std::string withoutEvalCommands(const std::string& text);
