// SPDX-License-Identifier: GPL-3.0-or-later
// The search's move-ordering data: the score bands (compared unsigned,
// greatest first), the history counters, the ordering piece-square table, and
// the scores the search writes into the lists it generates.
#pragma once

#include <array>

#include "board/movegen.h"
#include "board/position.h"
#include "platform/relaxed_counter.h"

struct SearchThread;

// Score bands. A capture is CaptureBandScore plus a small victim-attacker
// term (below 64), so every band stays clear of the next one.
constexpr U32 HashMoveScore = 0x40000000;
constexpr U32 CaptureBandScore = 0x20000000;
constexpr U32 KillerScore[4] = {0x10000000, 0x0FFFFFFF, 0x0FFFFFFE, 0x0FFFFFFD};
constexpr U32 HistoryStart = 256;  // every history counter at the start of a search

// Quiet-move counters shared by all threads without a lock, indexed by
// historyIndex: an increment lost to another thread is accepted.
extern RelaxedCounter<U32> history[4096];
inline int historyIndex(const Position& pos, Move move) { return toSquare(move) * 64 + pos.board[fromSquare(move)]; }

// Ordering piece-square values (centipawn-like), indexed by
// (type + 6 * colour) * 64 + square; black's half mirrors white's.
extern const std::array<int, 12 * 64> orderPst;

// Generation score of a move of the position (not yet made):
//   capture          CaptureBandScore + 8 * victim type - attacker type + 22,
//                    an en-passant victim counting as a pawn
//   queen promotion  CaptureBandScore + 8 * victim type + 22 when it captures,
//                    CaptureBandScore + 15 when it does not
//   other promotion  CaptureBandScore
//   quiet move       KillerScore[0] or [1] for the ply's first two killers,
//                    else 64 * history + piece-square gain + 32
U32 generationScore(const SearchThread& th, Move move);

// The search's generator calls: the current ply's list with the promotions
// the search plays (its context's), each slot then scored by generationScore. An evasion list
// gets scores only on its promotions and single pawn pushes (the pawn blocks);
// its other slots keep what they held. Every slot therefore holds the same
// value whichever path generated it, which the node count depends on: the
// quiescence check stage selects by whatever its slots hold.
void genScoredCaptures(SearchThread& th);
void genScoredPieceCaptures(SearchThread& th);
void genScoredMoves(SearchThread& th);  // every move; the evasions when in check
