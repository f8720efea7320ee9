#include "search/tablebase_probe.h"

#include "common/settings.h"
#include "search/poll.h"
#include "search/values.h"
#include "tablebase/probe.h"

static bool probeAllowed(const Position& pos, int depth, int tbMaxPieces) {
    if (pos.pieceTotal > tbMaxPieces || pos.castling != 0) return false;
    if (pos.pieceTotal >= 5 && depth < OnePly * settings.minEgtbDepth) return false;
    if (pos.ply < 3) return true;
    return pos.historyPly > 0 && (pos.undo[pos.historyPly - 1].move & CaptureOrPromotion) != 0;
}

bool tablebaseProbeStep(SearchThread& th, int depth, int* score) {
    const Position& pos = th.pos;
    if (pos.pieceTotal > 5 || !probeAllowed(pos, depth, th.context->tbMaxPieces)) return false;
    int v;
    if (!probeTablebases(pos, &v)) return false;
    if (probePollDue(th)) {
        pollSearchNow(th);
        if (searchStopped(th)) {
            *score = 0;
            return true;
        }
    }
    th.context->tbHits++;
    *score = v;
    return true;
}

int rootTablebaseLimit(const Position& pos) {
    int v;
    if (tablebaseMaxPieces > 0 && pos.pieceTotal <= tablebaseMaxPieces && pos.castling == 0 &&
        probeTablebases(pos, &v) && v == 0)
        return DrawnTablebaseRoot;
    return tablebaseMaxPieces;
}

bool probeRootChild(const Position& pos, SearchContext& context, int* score) {
    if (!probeTablebases(pos, score)) return false;
    context.tbHits++;
    return true;
}
