// SPDX-License-Identifier: GPL-3.0-or-later
// The tablebase probes of the search: the probe of a node's tablebase step,
// the piece limit set at the root, and the root's use of the tables.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/thread.h"
#include "tablebase/probe.h"  // tablebaseMaxPieces, the limit a search starts from

// The probe of the tablebase step at a node with `depth` quarter plies left:
// made at most the context's tbMaxPieces men, without castling rights, below
// the context's tbProbeDepth only with fewer than TablebaseMaxMen men, and
// only after a capture or promotion or within the first plies. On a hit
// *score is the probed score (0 for a draw, which a PV node turns into its
// draw score), or 0 when the poll it made stopped the search.
bool tablebaseProbeStep(SearchThread& th, int depth, int* score);

// The tbMaxPieces of a new search: the largest piece count of the installed
// tables, or DrawnTablebaseRoot when the root itself is a tablebase draw.
int rootTablebaseLimit(const Position& pos);

// A probe of a root child (the child already made, one ply below the root):
// true with *score from the child's side to move, counted in the context's
// hits.
bool probeRootChild(const Position& pos, SearchContext& context, int* score);
