// Move generators. All write into the current ply's list of the position:
// firstMove[ply] .. firstMove[ply + 1]. None tests for leaving the king in check
// except the king part of genEvasions; makeMove does that.
#pragma once

#include "board/position.h"

// Ordering tables the generators score quiet moves with; the search owns
// their updates. history is indexed by to * 64 + moving piece code.
extern U32 history[4096];
// Ordering piece-square values, (type + 6 * colour) * 64 + square.
extern int orderPst[12 * 64];

void addMove(Position& pos, Square from, Square to, U32 flags);
void genAll(Position& pos);
void genQuiet(Position& pos);
void genCaptures(Position& pos);
void genPieceCaptures(Position& pos);
void genQuietChecks(Position& pos);
void genChecks(Position& pos);
void genEvasions(Position& pos);
void genAllOrEvasions(Position& pos);
bool moveIsValid(const Position& pos, Move move);
