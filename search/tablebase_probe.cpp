// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/tablebase_probe.h"

#include "search/poll.h"
#include "search/tablebase_score.h"
#include "search/values.h"
#include "tablebase/max_men.h"
#include "tablebase/probe.h"

// Node probes are refused above the context's piece limit (a negative NoTablebases or
// DrawnTablebaseRoot limit refuses all) or with castling rights; at TablebaseMaxMen men only when
// depth reaches tbProbeDepth; beyond ply 2 only right after a capture or promotion.
static bool probeAllowed(const Position& pos, int ply, int depth, const SearchContext& context) {
    if (pos.pieceTotal > context.tbMaxPieces || pos.castling != 0) return false;
    if (pos.pieceTotal >= TablebaseMaxMen && depth < context.tbProbeDepth) return false;
    if (ply < 3) return true;
    return pos.historyPly > 0 && (pos.undo[pos.historyPly - 1].move & CaptureOrPromotion) != 0;
}

bool tablebaseProbeStep(SearchThread& th, int depth, int* score) {
    const Position& pos = th.pos;
    if (pos.pieceTotal > TablebaseMaxMen || !probeAllowed(pos, th.ply, depth, *th.context)) return false;
    TablebaseResult result;
    if (!probeTablebases(pos, &result)) return false;
    // A due poll runs after a successful probe; when it stops the search the node returns 0
    // without counting the hit, as every stopped node's caller ignores it.
    if (probePollDue(th)) {
        pollSearchNow(th);
        if (searchStopped(th)) {
            *score = 0;
            return true;
        }
    }
    th.context->tbHits++;
    *score = tablebaseScore(result, th.ply);
    return true;
}

int rootTablebaseLimit(const Position& pos) {
    TablebaseResult result;
    // A root that is itself a table draw gets the negative DrawnTablebaseRoot limit, which turns
    // off every node probe of the search.
    if (tablebaseMaxPieces > 0 && pos.pieceTotal <= tablebaseMaxPieces && pos.castling == 0 &&
        probeTablebases(pos, &result) && result.outcome == TablebaseOutcome::Draw)
        return DrawnTablebaseRoot;
    return tablebaseMaxPieces;
}

bool probeRootChild(const Position& pos, SearchContext& context, int* score) {
    TablebaseResult result;
    if (!probeTablebases(pos, &result)) return false;
    context.tbHits++;
    *score = tablebaseScore(result, 1);  // a root child stands one ply below the root
    return true;
}
