// SPDX-License-Identifier: GPL-3.0-or-later
// The quiescence search: captures, promotions and, near the horizon, checks,
// so that the static evaluation is trusted only in quiet positions. qdepth is
// a small budget in quarter plies that limits losing captures and checks.
// Both functions fail soft and return 0 at once when the thread is stopped.
#pragma once

#include "search/thread.h"

// Side to move not in check: stand pat, captures, then checking moves.
int quiesce(SearchThread& th, int alpha, int beta, int qdepth);
// Side to move in check: every evasion, no stand pat.
int quiesceEvasions(SearchThread& th, int alpha, int beta, int qdepth);
