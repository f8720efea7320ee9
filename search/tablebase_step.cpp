#include "search/tablebase_step.h"

#include "search/tablebase_probe.h"
#include "tablebase/recognizer.h"

bool tablebaseStep(Position& pos, int depth, int& score) {
    if (isRecognizedDraw(pos, DrawRecognition::CountMen)) {
        score = 0;
        return true;
    }
    return tablebaseProbeStep(pos, depth, &score);
}
