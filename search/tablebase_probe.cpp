#include "search/tablebase_probe.h"

#include "common/settings.h"
#include "search/root.h"
#include "search/search.h"
#include "search/tablebase_score.h"
#include "search/timeman.h"
#include "search/values.h"
#include "tablebase/max_men.h"
#include "tablebase/probe.h"

int tbProbeCount = 0;

void countTablebaseHit() { tbHits++; }

static bool probeAllowed(const Position& pos, int depth) {
    if (pos.pieceTotal > tbMaxPieces || pos.castling != 0) return false;
    if (pos.pieceTotal >= TablebaseMaxMen && depth < OnePly * settings.minEgtbDepth) return false;
    if (pos.ply < 3) return true;
    return pos.historyPly > 0 && (pos.undo[pos.historyPly - 1].move & CaptureOrPromotion) != 0;
}

bool tablebaseProbeStep(Position& pos, int depth, int* score) {
    if (pos.pieceTotal > TablebaseMaxMen || !probeAllowed(pos, depth)) return false;
    TablebaseResult result;
    if (!probeTablebases(pos, &result)) return false;
    if (pos.threadNumber == 0 && ++tbProbeCount % probePollInterval == 0) {
        pollSearch();
        if (searchStopped(pos)) {
            *score = 0;
            return true;
        }
    }
    countTablebaseHit();
    *score = tablebaseScore(result, pos.ply);
    return true;
}

int rootTablebaseLimit(const Position& pos) {
    TablebaseResult result;
    if (tablebaseMaxPieces > 0 && pos.pieceTotal <= tablebaseMaxPieces && pos.castling == 0 &&
        probeTablebases(pos, &result) && result.outcome == TablebaseOutcome::Draw)
        return -2;
    return tablebaseMaxPieces;
}

bool probeRootChild(const Position& pos, int* score) {
    TablebaseResult result;
    if (!probeTablebases(pos, &result)) return false;
    countTablebaseHit();
    *score = tablebaseScore(result, pos.ply);
    return true;
}
