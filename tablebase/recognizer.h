// SPDX-License-Identifier: GPL-3.0-or-later
// Built-in recognition of drawn endings with at most five men: bare king
// against at most one minor piece, king and pawn against king, king, bishop
// and rook pawn against king (the bishop not of the promotion corner's
// colour), and king, bishop and pawn against king and bishop on squares of
// the other colour. The answer is draw or unknown, never a win: a search
// scores a recognised position as a draw and searches every other one.
#pragma once

#include "board/position.h"
#include "tablebase/max_men.h"

// Who makes sure no more than TablebaseMaxMen men stand on the board: the
// recognizer itself (it answers false at once for more), or the caller, which
// asks only with that many or fewer and spares the test (the quiescence
// search, at every node).
enum class DrawRecognition { CountMen, CallerCountedMen };

// True for a recognised draw. Table lookups and a few bit scans only: no
// allocation, no lock.
bool isRecognizedDraw(const Position& pos, DrawRecognition counting);
