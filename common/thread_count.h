// SPDX-License-Identifier: GPL-3.0-or-later
// The most search threads the engine runs: the main search thread and up to
// seven helpers. Tables kept per thread (pawn tables, thread slots, the
// children of a split node) are sized by it.
#pragma once

constexpr int MaxSearchThreads = 8;
