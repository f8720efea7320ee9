// Built-in recognition of drawn endings with at most five men: bare king
// against at most one minor piece, king and pawn against king, king, bishop
// and rook pawn against king (the bishop not of the promotion corner's
// colour), and king, bishop and pawn against king and bishop on squares of
// the other colour. The answer is draw or unknown, never a win: a search
// scores a recognised position as a draw and searches every other one.
#pragma once

#include "board/position.h"

// The most men (kings included) a recognised draw can have.
constexpr int RecognizerMaxMen = 5;

// True for a recognised draw. Mode 0 (the main search) answers false at
// once when more than five men stand on the board; any other mode (the
// quiescence search, which asks only with five or fewer) skips that test.
// Table lookups and a few bit scans only: no allocation, no lock.
bool isRecognizedDraw(const Position& pos, int mode);
