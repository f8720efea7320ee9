// SPDX-License-Identifier: GPL-3.0-or-later
#include "eval/evaluate.h"

#include "eval/endgame.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"

namespace {

// From White's view to the side to move's, tempo included.
inline int forSideToMove(const Position& pos, int whiteView) {
    // Tempo goes to the side to move: a White-view 50 becomes 50 + Tempo with White to move, Tempo
    // - 50 with Black to move.
    return pos.side == White ? whiteView + Tempo : Tempo - whiteView;
}

// The whole evaluation; with Trace it also keeps its totals in *trace.
template <bool Trace>
int evaluateWith(const Position& pos, const EvalState& state, EvalBreakdown* trace) {
    const MaterialEntry entry = materialProbe(pos);
    const int balance = materialBalanceOf(pos.materialKey);  // pawns, White minus Black
    // One pawn of balance is 3200, which is 100 cp in 1/32 cp, before the entry's own score is
    // added.
    const std::int32_t material = balance * 3200 + materialScore(entry);  // 1/32 cp
    const std::uint8_t flags = materialFlags(entry);
    const std::int32_t phase = materialPhase(entry);

    // Lazy exit when the pawn balance reaches the state's window; the wrong-bishop draw is still
    // checked first.
    if (balance <= state.lazyLow || balance >= state.lazyHigh) {
        // Positive material names White as the strong side; zero or less names Black.
        if ((flags & MaterialWrongBishop) && wrongBishopCornerHeld(pos, material > 0 ? White : Black)) {
            if constexpr (Trace) *trace = {EvalExit::Draw, 0, material, phase, 0, 0, 0};
            return 0;
        }
        // The shift turns 1/32 cp into centipawns rounding down: -33 gives -2.
        const int result = forSideToMove(pos, material >> 5);
        if constexpr (Trace) *trace = {EvalExit::Lazy, result, material, phase, 0, 0, 0};
        return result;
    }

    // 1/32 cp material into the 1/64 cp accumulators, weighted 70/64.
    const std::int32_t start = material * 70 / 32;
    PawnEntry& pawns = probePawnEntry(pos, state.pawnTable);
    EvalFrame frame{start + pawns.pawnMg, start + pawns.pawnEg, flags, pawns, phase,
                    {0, 0},            {0, 0},            {NoSquare, NoSquare},
                    {RaceNone, RaceNone}, 0};
    // Without a passer the pass adds nothing (the frame's race values stay
    // RaceNone): the call is saved.
    if (pawns.passedFiles[White] | pawns.passedFiles[Black]) evaluatePassedPawns(pos, pawns, frame);
    evaluatePieces(pos, frame);
    std::int32_t mgTotal = frame.mg + evaluateKings(pos, frame);
    std::int32_t egTotal = frame.eg;

    applyOppositeBishops(pos, flags, mgTotal, egTotal);
    // Here the endgame total picks the strong side: 1 or more is White, 0 or below is Black.
    if ((flags & MaterialWrongBishop) && wrongBishopCornerHeld(pos, egTotal >= 1 ? White : Black)) {
        if constexpr (Trace) *trace = {EvalExit::Draw, 0, material, phase, mgTotal, egTotal, frame.sideToMoveEg};
        return 0;
    }

    // Taper in 1/64 cp, then to centipawns rounding down.
    const std::int64_t tapered = (std::int64_t(phase) * mgTotal + std::int64_t(64 - phase) * egTotal) / 64;
    // Phase weights the middle game: phase 32, mg 6400 and eg 3200 give 4800, and the shift makes
    // that 75 centipawns before the pawn scale.
    const int v = applyPawnScale(int(tapered >> 6), pawns.pawnScale[White], pawns.pawnScale[Black]);
    // The final scale truncates toward zero: 75 becomes 2175 / 32 = 67.
    const int result = forSideToMove(pos, v * 29 / 32);
    if constexpr (Trace) *trace = {EvalExit::Full, result, material, phase, mgTotal, egTotal, frame.sideToMoveEg};
    return result;
}

}  // namespace

int evaluate(const Position& pos, EvalState& state, std::int32_t nodes) {
    EvalState::Last& last = state.last;
    // A hit needs the same Position object, key and lazy window, and nodes equal to or one above
    // the cached count: after 100, both 100 and 101 hit, but 99 wraps and misses.
    if (last.pos == &pos && last.key == pos.key && std::uint32_t(nodes - last.nodes) <= 1 &&
        last.lazyLow == state.lazyLow && last.lazyHigh == state.lazyHigh)
        return last.value;
    const int value = evaluateWith<false>(pos, state, nullptr);
    last.pos = &pos;
    last.key = pos.key;
    last.nodes = nodes;
    last.lazyLow = state.lazyLow;
    last.lazyHigh = state.lazyHigh;
    last.value = value;
    return value;
}

int evaluate(const Position& pos, const EvalState& state) { return evaluateWith<false>(pos, state, nullptr); }

EvalBreakdown evaluateBreakdown(const Position& pos, const EvalState& state) {
    EvalBreakdown trace{};
    // The returned score is dropped because every exit fills the trace, its result included.
    evaluateWith<true>(pos, state, &trace);
    return trace;
}
