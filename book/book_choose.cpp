// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing a book move: every legal move of the position whose resulting
// position the book knows well enough is a candidate; each gets a weight
// from how often it was played, how it scored, what the engine learned
// about it and its stored score, and one is drawn in proportion.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "board/legal.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "book/book.h"
#include "book/book_file.h"
#include "book/polyglot.h"
#include "common/settings.h"
#include "platform/check.h"
#include "platform/console_out.h"

namespace {

constexpr int MaxCandidates = MaxMovesPerPosition;  // one per generated move
constexpr int ListedCandidates = 10;
constexpr int NoScore = -128;     // the book score of an entry without one
constexpr int FullScoreGap = 75;  // centipawns below the best score that earn nothing
constexpr int FewGames = 20;      // frequencies and learning counts below this are scaled down
constexpr int PerMille = 1000;    // results and learning are kept per mille

// The weight of a candidate is the sum of four shares, in weight points:
// what each earns at most. The floating-point shares multiply factor by
// factor in the order written; another order could round differently and
// change a weight, and with it the move drawn.
constexpr double FrequencyShare = 360.0;  // the most played move
constexpr double WinLossShare = 120.0;    // the best result among the candidates
constexpr int WinLossSpreadSlack = 4;     // per mille, keeps the divisor above 0
constexpr double ScoreShare = 120.0;      // the best book score
constexpr double PerScoreGapPoint = 1.0 / FullScoreGap;
static_assert(PerScoreGapPoint == 0.013333333333333334);
constexpr double LearnShare = 400.0;  // all the learning of the candidates
constexpr double PerMilleFraction = 1.0 / PerMille;
static_assert(PerMilleFraction == 0.001);
// Learned losses take weight away: -1000 per mille removes 1000/1200 of it.
constexpr int LossLearnDivisor = 1200;  // per mille
// The best book score counts as at least this (centipawns, -53), so that a
// candidate without a score is FullScoreGap below it and earns nothing.
constexpr int LowestBestScore = NoScore + FullScoreGap;

// Rare moves (reduceRareMoves): a fraction of the top frequency, and what
// they keep of their weight.
constexpr int RareDivisorLosing = 8;        // result not positive: below 1/8
constexpr int RareDivisorWinning = 16;      // positive result: below 1/16
constexpr int BlackResultBonusPercent = 5;  // of its games, added to Black's result
constexpr int RareWeightShift = 3;          // an eighth

struct Candidate {
    Move move;
    BookEntry entry;
    std::uint32_t offset;
    int winLoss;  // per mille of the games, for the side that moves
    int learn;    // per mille of the learning updates
    int weight;
};

struct CandidateList {
    Candidate at[MaxCandidates];
    int count = 0;
    int minWinLoss = PerMille;
    int maxWinLoss = -PerMille;
    int maxFrequency = 0;
    int maxScore = LowestBestScore;
    int sumLearn = 0;
    int learnCount = 0;
};

int clampTo(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void addCandidate(CandidateList& list, Move move, const BookHit& hit) {
    ZARN_ASSERT(list.count < MaxCandidates);
    if (list.count == MaxCandidates) return;
    Candidate& c = list.at[list.count++];
    c.move = move;
    c.entry = hit.entry;
    c.offset = hit.offset;
    c.weight = 0;
    const BookEntry& e = c.entry;
    // A frequency of 0 is possible only in a damaged file (with a score).
    c.winLoss = e.frequency ? e.winLoss * PerMille / e.frequency : 0;
    if (c.winLoss < list.minWinLoss) list.minWinLoss = c.winLoss;
    if (c.winLoss > list.maxWinLoss) list.maxWinLoss = c.winLoss;
    if (e.frequency > list.maxFrequency) list.maxFrequency = e.frequency;
    c.learn = 0;
    if (e.learnFreq != 0) c.learn = clampTo(e.learned, -e.learnFreq, e.learnFreq) * PerMille / e.learnFreq;
    if (c.learn > 0) {
        list.sumLearn += c.learn;
        list.learnCount++;
    }
    if (!(e.bookFlags & BookScoreValid))
        c.entry.bookScore = NoScore;
    else if (e.bookScore > list.maxScore)
        list.maxScore = e.bookScore;
}

void collectCandidates(Position& pos, int section, CandidateList& list) {
    LegalMoves moves;
    generateLegalMoves(pos, moves);
    for (int i = 0; i < moves.count; ++i) {
        const Move move = moves.move[i];
        makeMove(pos, move);
        BookHit hit;
        if (bookFileProbe(engineBook, section, pos.key, &hit) &&
            (hit.entry.frequency >= BookMinFrequency || (hit.entry.bookFlags & BookScoreValid)))
            addCandidate(list, move, hit);
        unmakeMove(pos);
    }
}

int weightOf(const CandidateList& list, const Candidate& c) {
    const BookEntry& e = c.entry;
    const int winLossSpread = list.maxWinLoss - list.minWinLoss + WinLossSpreadSlack;
    int w1 = int((c.winLoss - list.minWinLoss) * WinLossShare / winLossSpread);
    if (e.frequency < FewGames) w1 = e.frequency * w1 / FewGames;
    int w2 = 0;
    if (c.learn > 0) {
        w2 = list.learnCount < 2 ? int(c.learn * LearnShare * PerMilleFraction)
                                 : int(c.learn * LearnShare / list.sumLearn);
        if (e.learnFreq < FewGames) w2 = e.learnFreq * w2 / FewGames;
    }
    const int gap = std::min(list.maxScore - e.bookScore, FullScoreGap);
    const double share = list.maxFrequency ? e.frequency * FrequencyShare / list.maxFrequency : 0.0;
    int weight = int(std::trunc(share + (FullScoreGap - gap) * ScoreShare * PerScoreGapPoint + w1 + w2));
    if (c.learn < 0) {
        const int a = weight * c.learn / LossLearnDivisor;
        weight += e.learnFreq < FewGames ? e.learnFreq * a / FewGames : a;
    }
    return weight < 0 ? 0 : weight;
}

// A candidate waiting out its skip count is passed over, and the count in
// the file goes down by one each time.
void weighCandidates(CandidateList& list) {
    for (int i = 0; i < list.count; ++i) {
        Candidate& c = list.at[i];
        if (c.entry.skipCount != 0) {
            bookFileLowerSkipCount(engineBook, c.offset);
            c.weight = 0;
        } else if (c.entry.bookFlags & BookNeverPlay) {
            c.weight = 0;
        } else {
            c.weight = weightOf(list, c);
        }
    }
}

// Highest weight first; a candidate moves only past a lighter one.
void sortCandidates(CandidateList& list) {
    for (int i = 0; i < list.count; ++i)
        for (int j = i + 1; j < list.count; ++j)
            if (list.at[i].weight < list.at[j].weight) std::swap(list.at[i], list.at[j]);
}

// Moves far rarer than the most played one, and not proven good, get an
// eighth of their weight.
void reduceRareMoves(CandidateList& list, int side) {
    const int topFrequency = list.at[0].entry.frequency;
    for (int i = 1; i < list.count; ++i) {
        Candidate& c = list.at[i];
        const BookEntry& e = c.entry;
        const int v = side == White ? e.winLoss : e.frequency * BlackResultBonusPercent / 100 + e.winLoss;
        const int d = v < 1 ? RareDivisorLosing : RareDivisorWinning;
        if (e.frequency < topFrequency / d && (v < 1 || e.frequency < FewGames || e.learned < 1))
            c.weight >>= RareWeightShift;
    }
}

// The first ListedCandidates candidates, heaviest first, for either book:
// under BookMode::List a table under `header` with each move's figures as
// `figuresOf(i, buffer)` writes them, else a thinking line naming the moves.
template <class Figures>
void printCandidates(const Position& pos, const Move* moves, int count, BookMode mode, const char* header,
                     Figures figuresOf) {
    std::string text;
    for (int i = 0; i < count && i < ListedCandidates; ++i) {
        text += moveToSan(pos, moves[i]);
        if (mode == BookMode::List) {
            char figures[96];
            figuresOf(i, figures, sizeof figures);
            text += figures;
        }
        text += ' ';
    }
    if (mode == BookMode::List) {
        out(" Move\t[%s]\n", header);
        out(" %s\n\n", text.c_str());
    } else {
        // A thinking line of depth 0 whose principal variation says "book",
        // so that a front end showing only depth, score and line tells a
        // book move from a searched one.
        out("0 0 0 0 book ( %s)\n", text.c_str());
    }
    outFlush();
}

void printCandidates(const Position& pos, const CandidateList& list, BookMode mode) {
    Move moves[ListedCandidates];
    for (int i = 0; i < list.count && i < ListedCandidates; ++i) moves[i] = list.at[i].move;
    printCandidates(pos, moves, list.count, mode, "Weight, Frequency, Win/Loss, Learned/LearnFreq",
                    [&](int i, char* figures, std::size_t room) {
                        const Candidate& c = list.at[i];
                        std::snprintf(figures, room, "\t[%d, %d, %d, %d/%d]\n", c.weight, c.entry.frequency,
                                      c.entry.winLoss, c.entry.learned, c.entry.learnFreq);
                    });
}

// r = bookRandom() * total / BookRandomMax falls inside one candidate's
// share; the largest draw gives r = total, which none takes.
Move drawMove(const CandidateList& list) {
    long long total = 0;
    for (int i = 0; i < list.count; ++i) total += list.at[i].weight;
    long long r = (long long)bookRandom() * total / BookRandomMax;
    for (int i = 0; i < list.count; ++i) {
        if (list.at[i].weight <= 0) continue;
        r -= list.at[i].weight;
        if (r < 0) return list.at[i].move;
    }
    return 0;
}

// The moves of the Polyglot book in `pos`, heaviest first.
int polyglotCandidates(Position& pos, PolyglotChoice* choices) {
    const int count = polyglotMoves(enginePolyglot, pos, choices, MaxCandidates);
    std::stable_sort(choices, choices + count,
                     [](const PolyglotChoice& a, const PolyglotChoice& b) { return a.weight > b.weight; });
    return count;
}

// The candidates of the engine's own book weighed, heaviest first, rare
// moves reduced; false when it has none (always in Chess960: the book holds
// standard chess only). A read-write book has its skip counts lowered on
// the way.
bool weighedCandidates(Position& pos, int section, const BookGame& game, CandidateList& list) {
    if (pos.chess960 || !bookSectionPresent(engineBook, section)) return false;
    collectCandidates(pos, section, list);
    if (list.count == 0) return false;
    weighCandidates(list);
    sortCandidates(list);
    if (!game.fromSetUp) reduceRareMoves(list, pos.side);
    return true;
}

// A move of the Polyglot book: its entries' moves, heaviest first, each
// with its share of the position's total weight in per cent.
Move choosePolyglotMove(Position& pos, BookMode mode) {
    PolyglotChoice choices[MaxCandidates];
    const int count = polyglotCandidates(pos, choices);
    if (count == 0) return 0;
    long long total = 0;
    for (int i = 0; i < count; ++i) total += choices[i].weight;
    if (hasFlag(FlagXboard)) {
        Move moves[ListedCandidates];
        for (int i = 0; i < count && i < ListedCandidates; ++i) moves[i] = choices[i].move;
        printCandidates(pos, moves, count, mode, "Weight, Share", [&](int i, char* figures, std::size_t room) {
            std::snprintf(figures, room, "\t[%d, %lld%%]\n", choices[i].weight, choices[i].weight * 100LL / total);
        });
    }
    if (hasFlag(FlagBestBookMove)) return choices[0].move;
    // r is below total: BookRandomMax + 1 draws cover it evenly.
    long long r = (long long)bookRandom() * total / (BookRandomMax + 1);
    for (int i = 0; i < count; ++i) {
        r -= choices[i].weight;
        if (r < 0) return choices[i].move;
    }
    return choices[count - 1].move;
}

}  // namespace

Move bookChooseMove(Position& pos, int section, BookMode mode, const BookGame& game) {
    if (bookIsPolyglot()) return section == 0 ? choosePolyglotMove(pos, mode) : 0;
    CandidateList list;
    if (!weighedCandidates(pos, section, game, list)) return 0;
    if (hasFlag(FlagXboard)) printCandidates(pos, list, mode);
    return list.at[0].weight > 0 ? drawMove(list) : 0;
}

int bookCandidates(Position& pos, int section, const BookGame& game, BookCandidate* candidates) {
    if (bookIsPolyglot()) {
        if (section != 0) return 0;
        PolyglotChoice choices[MaxCandidates];
        const int count = polyglotCandidates(pos, choices);
        for (int i = 0; i < count; ++i) candidates[i] = BookCandidate{choices[i].move, choices[i].weight};
        return count;
    }
    CandidateList list;
    if (!weighedCandidates(pos, section, game, list)) return 0;
    for (int i = 0; i < list.count; ++i) candidates[i] = BookCandidate{list.at[i].move, list.at[i].weight};
    return list.count;
}
