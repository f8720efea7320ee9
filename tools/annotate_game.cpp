// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/annotate_game.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "board/makemove.h"
#include "board/notation.h"
#include "common/game_state.h"
#include "search/root.h"
#include "search/tt.h"
#include "search/values.h"

namespace {

// What one search says of a position.
struct Verdict {
    bool found = false;
    int score = 0;  // centipawns from the side to move's view
    int depth = 0;  // displayed plies completed
    Move line[LineMoves + 1] = {};
};

// Searches with no reporter and no poll: nothing is printed and no input read.
Verdict searchPosition(const Position& pos, const AnnotateOptions& options, const Move* searchMoves) {
    const bool byTime = options.depth == 0;
    const TimeControl clocks{0, 0, 0, {0, 0}, byTime ? options.timeCs : 0, byTime ? MaxDepthPlies : options.depth, 0};
    SearchLimits limits;
    limits.clocks = &clocks;
    limits.thinkStartMs = gameClockMs();
    limits.searchMoves = searchMoves;
    limits.options = options.search;
    SearchMemory memory;  // a fresh one: no search leans on the one before
    const SearchResult r = search(pos, limits, memory);
    Verdict v;
    v.found = r.bestMove != 0;
    v.score = r.score;
    // The search reports the iteration after its last completed one (begun
    // and stopped by the clock, or not begun when the depth limit ended it).
    v.depth = r.depth > 1 ? r.depth - 1 : 1;
    for (int i = 0; i <= LineMoves; ++i) v.line[i] = r.line[i];
    return v;
}

// The move played, searched from the position before it to the same limit
// as the best move. A move the root does not generate (a bishop
// promotion) is searched from the position after it instead.
Verdict searchPlayed(Position& pos, Move played, const AnnotateOptions& options) {
    const Move only[2] = {played, 0};
    Verdict v = searchPosition(pos, options, only);
    if (v.found) return v;
    makeMove(pos, played);
    const Verdict after = searchPosition(pos, options, nullptr);
    const bool mated = inCheck(pos);  // when the position after the move has no legal move
    unmakeMove(pos);
    v = Verdict{};
    v.found = true;
    v.depth = after.depth;
    v.score = after.found ? -after.score : mated ? mateIn(1) : 0;
    return v;
}

int cappedScore(int score) { return score > LossScoreCap ? LossScoreCap : score < -LossScoreCap ? -LossScoreCap : score; }

bool sameName(const std::string* tag, const std::string& name) {
    return tag && strcasecmp(tag->c_str(), name.c_str()) == 0;
}

struct Chooser {
    const AnnotateOptions& options;
    bool player[2];

    Chooser(const PgnGame& game, const AnnotateOptions& o) : options(o) {
        player[White] = o.player.empty() || sameName(findTag(game, "White"), o.player);
        player[Black] = o.player.empty() || sameName(findTag(game, "Black"), o.player);
    }
    bool chosen(int moveNumber, int side) const {
        return options.sides[side] && player[side] && moveNumber >= options.fromMove && moveNumber <= options.toMove;
    }
};

// The played move is a book move: a Polyglot book lists it for the position
// (with a weight above 0), a Zarn book holds the position it leads to (and
// does not forbid it). `pos` comes back unchanged.
bool inBook(const AnnotateOptions& options, Position& pos, Move move) {
    if (options.polyglot) {
        PolyglotChoice choices[MaxMovesPerPosition];
        const int n = polyglotMoves(*options.polyglot, pos, choices, MaxMovesPerPosition);
        for (int i = 0; i < n; ++i)
            if ((choices[i].move & MoveIdentity) == (move & MoveIdentity)) return true;
        return false;
    }
    if (!options.book) return false;
    bool held = false;
    makeMove(pos, move);
    for (int section = 0; section < 2 && !held; ++section) {
        BookHit hit;
        if (bookSectionPresent(*options.book, section) && bookFileProbe(*options.book, section, pos.key, &hit))
            held = !(hit.entry.bookFlags & BookNeverPlay);
    }
    unmakeMove(pos);
    return held;
}

bool hasAssessment(const PgnNode& node) {
    for (const int nag : node.nags)
        if (nag >= NagGood && nag <= NagDubious) return true;
    return false;
}

std::string scoreComment(const Verdict& v, int side) { return scoreText(v.score, side) + "/" + std::to_string(v.depth); }

// The engine's line as a variation, its first move with the best score.
PgnLine variationOf(const Position& before, const Verdict& best) {
    auto pos = std::make_unique<Position>();
    copyPosition(*pos, before);
    PgnLine line;
    for (int i = 0; i < VariationPlies && best.line[i]; ++i) {
        if (!makeMove(*pos, best.line[i])) break;
        line.moves.emplace_back().move = best.line[i];
    }
    if (!line.moves.empty()) line.moves.front().comments.push_back(scoreComment(best, before.side));
    return line;
}

}  // namespace

std::string scoreText(int score, int side) {
    char text[32];
    const int sign = side == White ? 1 : -1;
    if (isMateScore(score)) {
        // Moves to the mate, negative when the side to move is mated.
        const int moves = score > 0 ? movesToMate(score) : -movesToMate(-score);
        std::snprintf(text, sizeof text, "#%d", sign * moves);
    } else {
        const int white = sign * score;
        std::snprintf(text, sizeof text, "%s%d.%02d", white > 0 ? "+" : white < 0 ? "-" : "", std::abs(white) / 100,
                      std::abs(white) % 100);
    }
    return text;
}

int nagForLoss(int loss, const int margins[3]) {
    if (loss >= margins[2]) return NagBlunder;
    if (loss >= margins[1]) return NagMistake;
    if (loss >= margins[0]) return NagDubious;
    return 0;
}

int movesToAnnotate(const PgnGame& game, const AnnotateOptions& options) {
    auto pos = std::make_unique<Position>();
    if (!startPosition(game, *pos)) return 0;
    const Chooser chooser(game, options);
    int moveNumber = firstMoveNumber(game), side = pos->side, count = 0;
    for (std::size_t i = 0; i < game.line.moves.size(); ++i) {
        count += chooser.chosen(moveNumber, side);
        if (side == Black) ++moveNumber;
        side ^= 1;
    }
    return count;
}

GameReport annotateGame(PgnGame& game, const AnnotateOptions& options, const AnnotateProgress& progress) {
    GameReport report;
    report.plies = int(game.line.moves.size());
    auto pos = std::make_unique<Position>();
    if (!startPosition(game, *pos)) return report;
    ttClearAll();
    const Chooser chooser(game, options);
    int moveNumber = firstMoveNumber(game);
    // The book holds standard chess only: a Chess960 game has no book moves.
    bool bookLine = (options.book != nullptr || options.polyglot != nullptr) && !pos->chess960;
    for (std::size_t i = 0; i < game.line.moves.size(); ++i) {
        PgnNode& node = game.line.moves[i];
        const int side = pos->side;
        if (bookLine) bookLine = inBook(options, *pos, node.move);
        if (bookLine) {
            node.comments.push_back("book");
        } else if (chooser.chosen(moveNumber, side)) {
            if (progress.beforeMove) progress.beforeMove(progress.context, moveNumber, side);
            const Verdict best = searchPosition(*pos, options, nullptr);
            const bool playedBest = best.found && (best.line[0] & MoveIdentity) == (node.move & MoveIdentity);
            const Verdict played = playedBest ? best : searchPlayed(*pos, node.move, options);
            MoveVerdict verdict;
            verdict.plyIndex = int(i);
            verdict.moveNumber = moveNumber;
            verdict.side = side;
            verdict.whiteScore = side == White ? played.score : -played.score;
            const int loss = best.found ? cappedScore(best.score) - cappedScore(played.score) : 0;
            verdict.loss = loss > 0 ? loss : 0;
            verdict.nag = playedBest ? 0 : nagForLoss(verdict.loss, options.margins);
            node.comments.push_back(scoreComment(played, side));
            if (verdict.nag) {
                if (!hasAssessment(node)) node.nags.push_back(verdict.nag);
                PgnLine variation = variationOf(*pos, best);
                if (!variation.moves.empty()) node.variations.push_back(std::move(variation));
            }
            report.moves.push_back(verdict);
        }
        makeMove(*pos, node.move);
        if (side == Black) ++moveNumber;
    }
    return report;
}
