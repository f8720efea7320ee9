// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/tablebase_step.h"

#include "search/tablebase_probe.h"
#include "tablebase/recognizer.h"

bool tablebaseStep(SearchThread& th, int depth, int& score) {
    // Recognised draws settle the node at once, before the probe gates or any table access are
    // tried.
    if (isRecognizedDraw(th.pos, DrawRecognition::CountMen)) {
        score = 0;
        return true;
    }
    return tablebaseProbeStep(th, depth, &score);
}
