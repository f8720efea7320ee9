// SPDX-License-Identifier: GPL-3.0-or-later
// The units of the search and every value tuned in them, each named once.
//
// Scores are centipawns from the side to move's view (a pawn is 100). A side
// mated at ply p scores matedAt(p) = p - MateScore, a side that mates at ply
// p scores mateIn(p) = MateScore - p; anything beyond +-MateBound is a mate
// score. Depths are quarter plies (OnePly); `ply` is the distance from the
// root. The iteration of depth d is shown as displayedDepth(d) plies.
#pragma once

#include <array>

// ---- Scores (centipawns) ---------------------------------------------------

constexpr int MateScore = 30000;  // mate at the root; each ply further away is worth one less
constexpr int MateBound = 29000;  // |score| above this is a mate score
constexpr int NoScore = -31000;   // best score before any move was searched: below every score

// Nodes at this ply or deeper score a draw: the deepest mate score is
// MateScore - MaxSearchPly, far beyond MateBound.
constexpr int MaxSearchPly = 62;

// Score of the side to move when it is mated at `ply`.
constexpr int matedAt(int ply) { return ply - MateScore; }
// Score of the side to move when it gives mate at `ply`.
constexpr int mateIn(int ply) { return MateScore - ply; }
// A mate found by the search, for either side. The bound itself is not one.
constexpr bool isMateScore(int score) { return score > MateBound || score < -MateBound; }
// The moves (not plies) to the mate of a winning mate score: mate at ply 1
// is a mate in 1, at ply 3 a mate in 2.
constexpr int movesToMate(int score) { return (MateScore + 1 - score) / 2; }

// ---- Depths (quarter plies) ------------------------------------------------

constexpr int OnePly = 4;
constexpr int HalfPly = OnePly / 2;  // check and single-reply extensions, the extra late-move reduction

// The iteration of depth d is shown as (d - DisplayedDepthOffset) / OnePly
// plies: the first iteration (one ply) is shown as depth -1, and the shown
// depth counts two plies fewer than the iteration searches.
constexpr int DisplayedDepthOffset = 2 * OnePly;
constexpr int displayedDepth(int depth) { return (depth - DisplayedDepthOffset) / OnePly; }
// The iteration depth shown as `plies`: the inverse of displayedDepth.
constexpr int iterationDepth(int plies) { return plies * OnePly + DisplayedDepthOffset; }

// Deepest depth limit (shown plies) a search is given: its iteration reaches
// MaxSearchPly.
constexpr int MaxDepthPlies = 60;
static_assert(iterationDepth(MaxDepthPlies) == MaxSearchPly * OnePly);

// ---- Main search: pruning, reductions, extensions -------------------------

// Reverse futility: at most one and a half plies left and the static score
// this far (centipawns) above beta.
constexpr int ReverseFutilityDepth = OnePly + HalfPly;
constexpr int ReverseFutilityMargin = 80;

// Razoring up to five plies, margins in centipawns by remaining plies
// (0..7); the search start lowers them by PruningLevel and raises negatives
// to 0. The quiescence result stands as the node's score up to
// RazorTrustDepth (RazorTrustDepthCut at a cut node).
constexpr int RazorDepth = 5 * OnePly;
constexpr std::array<int, 8> razorMarginBase = {45, 45, 95, 145, 195, 245, 15000, 15000};
constexpr int RazorTrustDepthCut = OnePly + HalfPly;
constexpr int RazorTrustDepth = 2 * OnePly + HalfPly;

// Null move: the side must stand NullMoveTempo (centipawns, the tempo a pass
// gives away) above beta, and the child evaluates to NullMoveTempo - e. The
// child is searched NullMoveReduction shallower besides the ply of the move.
constexpr int NullMoveTempo = 10;
constexpr int NullMoveReduction = 3 * OnePly;

// Internal iterative deepening at zero-window nodes: from four plies when
// no stored upper bound is within IIDUpperGap of the depth, and the static
// score reaches beta or the depth is at least IIDAnyScoreDepth; the
// shallower search is IIDReduction shallower. At PV nodes from two plies,
// one ply shallower.
constexpr int IIDMinDepth = 4 * OnePly;
constexpr int IIDUpperGap = 2 * OnePly;
constexpr int IIDAnyScoreDepth = 6 * OnePly;
constexpr int IIDReduction = 2 * OnePly;
constexpr int PvIIDMinDepth = 2 * OnePly;

// Late moves at zero-window nodes. The late-move counter starts at the base
// (moves), which also sets the reduction, 2 x base quarter plies: one ply at
// an ordinary node, three at a cut node.
constexpr int LateBase = 2;
constexpr int LateBaseCutNode = 6;
// Late-move pruning: quiet moves after SmartPruneAfter moves (Smart), or
// after NormalPruneBudget - base moves (Normal), whose child's static score
// leaves lateMoveMargin (centipawns, by remaining plies; 7 stands for 7 and
// more) below beta.
constexpr int SmartPruneAfter = 6;
constexpr int NormalPruneBudget = 8;
constexpr std::array<int, 8> lateMoveMargin = {0, 0, 10, 40, 70, 100, 15000, 15000};
// Late-move reductions from three plies once the counter reaches
// LmrLateMoves, with half a ply more after NormalLmrMoves moves (Normal) or,
// after SmartLmrMoves moves (Smart), when the move lowers the mover's static
// score by more than SmartLmrDrop centipawns.
constexpr int LmrMinDepth = 3 * OnePly;
constexpr int LmrLateMoves = 5;
constexpr int NormalLmrMoves = 12;
constexpr int SmartLmrMoves = 8;
constexpr int SmartLmrDrop = 10;

// In check: evasions after the second that give no check are reduced by a
// ply from two plies of depth.
constexpr int EvasionReduceDepth = 2 * OnePly;
constexpr int EvasionReduceAfter = 2;

// PV nodes extend a recapture when the previous move won more than this
// (centipawns) for the side that made it.
constexpr int RecaptureGain = 50;

// Split points are offered from three plies.
constexpr int SplitDepth = 3 * OnePly;

// ---- Quiescence search -----------------------------------------------------

// Budgets (qdepth) the main search gives the quiescence search: the first
// move of a PV node, its zero-window probes, every other caller.
constexpr int QuiesceDepthPV = 6;
constexpr int QuiesceDepthProbe = 4;
constexpr int QuiesceDepthPlain = 0;
// What a move costs its child's budget: a safe capture or check, a check
// answer and the only evasion cost ForcingCost; a losing capture or check and
// an evasion into a quiet position cost LooseCost.
constexpr int QuiesceForcingCost = 1;
constexpr int QuiesceLooseCost = 4;
// Losing captures are tried while qdepth is above UnsafeCaptureFloor, losing
// checks while it is above UnsafeCheckFloor; checks at all from CheckFloor.
constexpr int QuiesceUnsafeCaptureFloor = 1;
constexpr int QuiesceUnsafeCheckFloor = 4;
constexpr int QuiesceCheckFloor = 0;
// Below alpha by more than this (centipawns), pawn captures cannot help.
constexpr int HopelessMargin = 210;
