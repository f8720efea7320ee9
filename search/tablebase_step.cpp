#include "search/tablebase_step.h"

#include "tablebase/recognizer.h"

bool tablebaseStep(Position& pos, [[maybe_unused]] int depth, int& score) {
    if (isRecognizedDraw(pos, 0)) {
        score = 0;
        return true;
    }
    return false;
}
