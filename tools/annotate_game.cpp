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

// What the search of one position says: the best move's score and line,
// and the played move's score, both from the mover's view (centipawns).
struct Verdict {
    bool found = false;  // a move was found: the position is not over
    int bestScore = 0;
    int playedScore = 0;
    int depth = 0;  // displayed plies of the iteration both come from
    Move line[LineMoves + 1] = {};
};

// Searches with no reporter and no poll: nothing is printed and no input read.
SearchResult searchFor(const Position& pos, const AnnotateOptions& options, Move scored) {
    const bool byTime = options.depth == 0;
    const TimeControl clocks{0, 0, 0, {0, 0}, byTime ? options.timeCs : 0, byTime ? MaxDepthPlies : options.depth, 0};
    SearchLimits limits;
    limits.clocks = &clocks;
    limits.thinkStartMs = gameClockMs();
    limits.scoredMove = scored;
    limits.options = options.search;
    SearchMemory memory;  // a fresh one: no search leans on the one before
    return search(pos, limits, memory);
}

// The search reports the iteration after its last completed one (begun and
// stopped by the clock, or not begun when the depth limit ended it).
int completedDepth(const SearchResult& r) { return r.depth > 1 ? r.depth - 1 : 1; }

// One search of the position before the move scores both the best move and
// the move played, in the same iterations. Should no iteration finish with
// the move played (the clock stopped the first, or a drawn tablebase root
// passed over a move that loses), it is scored by a search of the position
// after it instead.
Verdict analysePosition(Position& pos, Move played, const AnnotateOptions& options) {
    const SearchResult r = searchFor(pos, options, played);
    Verdict v;
    if (r.scored.found) {
        v.found = true;
        v.bestScore = r.scored.bestScore;
        v.playedScore = r.scored.score;
        v.depth = r.scored.depth;
        for (int i = 0; i <= LineMoves; ++i) v.line[i] = r.scored.bestLine[i];
        return v;
    }
    v.found = r.bestMove != 0;
    v.bestScore = r.score;
    v.depth = completedDepth(r);
    for (int i = 0; i <= LineMoves; ++i) v.line[i] = r.line[i];
    makeMove(pos, played);
    const SearchResult after = searchFor(pos, options, 0);
    const bool mated = inCheck(pos);  // when the position after the move has no legal move
    unmakeMove(pos);
    v.playedScore = after.bestMove ? -after.score : mated ? mateIn(1) : 0;
    if (!v.found) v.bestScore = v.playedScore;
    if (v.bestScore < v.playedScore) v.bestScore = v.playedScore;
    return v;
}

int cappedScore(int score) { return score > LossScoreCap ? LossScoreCap : score < -LossScoreCap ? -LossScoreCap : score; }

struct Chooser {
    const AnnotateOptions& options;
    bool player[2];

    Chooser(const PgnGame& game, const AnnotateOptions& o) : options(o) {
        player[White] = o.player.empty() || playsSide(game, o.player, White);
        player[Black] = o.player.empty() || playsSide(game, o.player, Black);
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

std::string scoreComment(int score, int depth, int side, ScoreFormat format) {
    const std::string text = scoreText(score, side) + "/" + std::to_string(depth);
    switch (format) {
    case ScoreFormat::Text: return text;
    case ScoreFormat::Eval: return evalCommand(score, side);
    // The text first: xboard reads a score only at the comment's start.
    default: return text + " " + evalCommand(score, side);
    }
}

// Takes the scores an engine left on the move: whole score comments go,
// [%eval] commands leave the comments that hold them.
void removeScores(PgnNode& node) {
    std::vector<std::string> kept;
    for (const std::string& comment : node.comments) {
        if (isScoreComment(comment)) continue;
        // A note without a command is kept to the byte.
        if (comment.find("[%eval") == std::string::npos) {
            kept.push_back(comment);
            continue;
        }
        std::string text = withoutEvalCommands(comment);
        if (!text.empty()) kept.push_back(std::move(text));
    }
    node.comments = std::move(kept);
}

// The engine's line as a variation, its first move with the best score.
PgnLine variationOf(const Position& before, const Verdict& best, ScoreFormat format) {
    auto pos = std::make_unique<Position>();
    copyPosition(*pos, before);
    PgnLine line;
    for (int i = 0; i < VariationPlies && best.line[i]; ++i) {
        if (!makeMove(*pos, best.line[i])) break;
        line.moves.emplace_back().move = best.line[i];
    }
    if (!line.moves.empty())
        line.moves.front().comments.push_back(scoreComment(best.bestScore, best.depth, before.side, format));
    return line;
}

}  // namespace

namespace {

// A score turned to White's side as mate moves ("#-3") or pawns with two
// decimals, the sign given for a positive score only when `plus` asks.
std::string whiteScoreText(int score, int side, bool plus) {
    char text[32];
    const int sign = side == White ? 1 : -1;
    if (isMateScore(score)) {
        // Moves to the mate, negative when the side to move is mated.
        const int moves = score > 0 ? movesToMate(score) : -movesToMate(-score);
        std::snprintf(text, sizeof text, "#%d", sign * moves);
    } else {
        const int white = sign * score;
        std::snprintf(text, sizeof text, "%s%d.%02d", white > 0 && plus ? "+" : white < 0 ? "-" : "",
                      std::abs(white) / 100, std::abs(white) % 100);
    }
    return text;
}

// The text at `at` is a number: digits, at most one point among them.
std::size_t numberLength(const std::string& s, std::size_t at, bool* point) {
    std::size_t i = at;
    bool digits = false;
    *point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            digits = true;
        } else if (s[i] == '.' && !*point) {
            *point = true;
        } else {
            break;
        }
    }
    return digits ? i - at : 0;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string scoreText(int score, int side) { return whiteScoreText(score, side, true); }

std::string evalCommand(int score, int side) { return "[%eval " + whiteScoreText(score, side, false) + "]"; }

MoveJudgement judgeMove(int bestScore, int playedScore, int material, const int margins[3]) {
    MoveJudgement j;
    const int best = expectedScorePerMille(wdlOfScore(bestScore, material));
    const int played = expectedScorePerMille(wdlOfScore(playedScore, material));
    j.lostChances = best > played ? best - played : 0;
    if (bestScore - playedScore <= NearBestCentipawns) return j;
    const bool stillWon = best >= DecidedPerMille && played >= DecidedPerMille;
    const bool stillLost = best <= 1000 - DecidedPerMille && played <= 1000 - DecidedPerMille;
    if (stillWon || stillLost) return j;
    if (j.lostChances >= margins[2])
        j.nag = NagBlunder;
    else if (j.lostChances >= margins[1])
        j.nag = NagMistake;
    else if (j.lostChances >= margins[0])
        j.nag = NagDubious;
    return j;
}

bool isScoreComment(const std::string& text) {
    std::size_t i = 0, end = text.size();
    while (i < end && isBlank(text[i])) ++i;
    while (end > i && isBlank(text[end - 1])) --end;
    if (i < end && text[i] == '(' && text[end - 1] == ')') ++i, --end;
    if (i >= end) return false;
    // The score: "#-3", or a signed number of pawns.
    bool mate = false, sign = false, point = false;
    if (text[i] == '#') mate = true, ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) sign = true, ++i;
    const std::size_t n = numberLength(text, i, &point);
    if (n == 0 || (mate && point)) return false;
    i += n;
    // The depth, "/14".
    bool depth = false;
    if (i < end && text[i] == '/') {
        const std::size_t d = numberLength(text, i + 1, &point);
        if (d == 0 || point) return false;
        i += 1 + d;
        depth = true;
    }
    // A bare number is no score: it takes a mate sign, a sign, a point or a depth.
    if (!(mate || sign || depth || text.find('.', i - n) < i)) return false;
    // The time, "0.6" or "12s".
    if (i < end && isBlank(text[i])) {
        while (i < end && isBlank(text[i])) ++i;
        const std::size_t t = numberLength(text, i, &point);
        if (t == 0) return false;
        i += t;
        if (i < end && text[i] == 's') ++i;
    }
    return i == end;
}

std::string withoutEvalCommands(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = text.find("[%eval", i);
        const std::size_t close = at == std::string::npos ? at : text.find(']', at);
        if (close == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, at - i);
        i = close + 1;
    }
    // The blanks the commands stood between become one.
    std::string tidy;
    for (const char c : out) {
        if (isBlank(c) && (tidy.empty() || isBlank(tidy.back()))) continue;
        tidy += c;
    }
    while (!tidy.empty() && isBlank(tidy.back())) tidy.pop_back();
    return tidy;
}

bool playsSide(const PgnGame& game, const std::string& name, int side) {
    const std::string* tag = findTag(game, side == White ? "White" : "Black");
    return tag && strcasecmp(tag->c_str(), name.c_str()) == 0;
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
        const bool annotated = bookLine || chooser.chosen(moveNumber, side);
        if (annotated && options.replaceScores) removeScores(node);
        if (bookLine) {
            node.comments.push_back("book");
        } else if (annotated) {
            if (progress.beforeMove) progress.beforeMove(progress.context, moveNumber, side);
            const Verdict v = analysePosition(*pos, node.move, options);
            const bool playedBest = v.found && (v.line[0] & MoveIdentity) == (node.move & MoveIdentity);
            const MoveJudgement judged = judgeMove(v.bestScore, v.playedScore, wdlMaterial(*pos), options.margins);
            MoveVerdict verdict;
            verdict.plyIndex = int(i);
            verdict.moveNumber = moveNumber;
            verdict.side = side;
            verdict.whiteScore = side == White ? v.playedScore : -v.playedScore;
            const int loss = v.found ? cappedScore(v.bestScore) - cappedScore(v.playedScore) : 0;
            verdict.loss = loss > 0 ? loss : 0;
            verdict.nag = playedBest ? 0 : judged.nag;
            node.comments.push_back(scoreComment(v.playedScore, v.depth, side, options.format));
            if (verdict.nag) {
                if (!hasAssessment(node)) node.nags.push_back(verdict.nag);
                PgnLine variation = variationOf(*pos, v, options.format);
                if (!variation.moves.empty()) node.variations.push_back(std::move(variation));
            }
            report.moves.push_back(verdict);
        }
        makeMove(*pos, node.move);
        if (side == Black) ++moveNumber;
    }
    return report;
}
