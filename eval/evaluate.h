// SPDX-License-Identifier: GPL-3.0-or-later
// The static evaluation: material (1/32 centipawn), positional terms gathered
// in two accumulators (1/64 centipawn, White's view), tapered by the game
// phase and scaled to centipawns from the side to move's view, tempo included.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"
#include "eval/pawn_table.h"

// Lazy window in pawns, compared with the material balance: outside it the
// evaluation is material alone. Outside a search it never cuts.
constexpr int LazyWindowNever = 500;  // pawns: beyond any balance

constexpr int Tempo = 10;  // centipawns for the side to move

// Rank index 0..7 as seen from colour's own back rank.
constexpr int relativeRank(int colour, int rank) { return colour == White ? rank : 7 - rank; }

// Square tables are given for files a..d by rank (rank 1 first); files e..h
// mirror d..a. Index a1 = 0, White's view; a Black piece on s uses s ^ 56.
using SquareTable = std::array<std::int32_t, 64>;
constexpr SquareTable fromHalfRows(const std::int32_t (&rows)[8][4]) {
    SquareTable table{};
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file)
            table[rank * 8 + file] = rows[rank][file < 4 ? file : 7 - file];
    return table;
}

// One record per evaluation. Accumulators hold White's view in 1/64 centipawn.
struct EvalFrame {
    std::int32_t mg;
    std::int32_t eg;
    std::uint8_t materialFlags;
    PawnEntry& pawnEntry;
    std::int32_t phase;
    std::int32_t attackers[2];     // pieces (and pawns, once) hitting the enemy king zone
    std::int32_t attackWeight[2];  // sum of the attack weights of those pieces
    // Low byte: square of the (last visited) queen, 64 when none. High byte:
    // that queen's line code (direction * 16 + distance) when it reaches the
    // enemy king zone along a free file or rank, else 0.
    std::uint16_t queenLine[2];
    // Filled by evaluatePassedPawns: race value per side (127 none) and the
    // part of eg added by the rules that look at the side to move
    // (connected passers, pawn race).
    std::int32_t raceValue[2];
    std::int32_t sideToMoveEg;
};

// How an evaluation ended and its White-view totals before the final rounding.
enum class EvalExit : int { Lazy, Draw, Full };
struct EvalBreakdown {
    EvalExit exit;
    std::int32_t result;    // what evaluate returns (centipawns, side to move)
    std::int32_t material;  // 1/32 centipawn, White's view
    std::int32_t phase;
    std::int32_t mgTotal;   // 1/64 centipawn, White's view, after the bishop halving
    std::int32_t egTotal;
    std::int32_t sideToMoveEg;  // part of egTotal that depends on the side to move
};

// What a searching thread keeps for its evaluations: the lazy window its
// root sets, the pawn table it uses and its last result. The search often
// evaluates one position twice in a row (a parent's futility test and then
// the child, a node and then the quiescence search it hands over to); the
// last result is reused only for the same record and key, at most one node
// later, with the same lazy window. The material table is the one other
// input that can change: whoever rebuilds it forgets the last results of
// the states in use (forgetLastEvaluation), so that a reused result is
// always what a fresh evaluation gives.
struct EvalState {
    int lazyLow = -LazyWindowNever;  // pawns
    int lazyHigh = LazyWindowNever;
    int pawnTable = 0;  // index into pawnTables: one table per search thread
    struct Last {
        const Position* pos = nullptr;
        std::uint64_t key = 0;
        std::int32_t nodes = 0;
        int lazyLow = 0, lazyHigh = 0;
        int value = 0;
    } last;
};

// The next evaluation with `state` is a fresh one.
inline void forgetLastEvaluation(EvalState& state) { state.last = EvalState::Last{}; }

// Static score in centipawns from the side to move's view, with the lazy
// window and pawn table of `state`: the search's evaluation, which keeps its
// last result for a thread whose node counter reads `nodes` ...
int evaluate(const Position& pos, EvalState& state, std::int32_t nodes);
// ... and a plain one (by default outside a search: the window wide open).
int evaluate(const Position& pos, const EvalState& state = EvalState{});
// The same evaluation, keeping the intermediate totals.
EvalBreakdown evaluateBreakdown(const Position& pos, const EvalState& state = EvalState{});
