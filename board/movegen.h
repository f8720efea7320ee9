// SPDX-License-Identifier: GPL-3.0-or-later
// Move generators. Each fills one list of a move stack: the list of `ply`,
// entry[list.first[ply], list.first[ply + 1]), which it empties first. The
// ply is the caller's (a search thread's, perft's, 0 for a lone position);
// the position knows none. None tests for leaving the king in check except
// the king part of genEvasions; makeMove does that. The generators write
// moves only and leave every score slot as it was; ordering is the search's.
#pragma once

#include "board/move_list.h"
#include "board/position.h"

// Which promotion pieces a generator produces. A bishop is almost never a
// better promotion than the queen, so play leaves it out; perft, analysis and
// move input need every piece. Queen, knight, rook, then bishop.
enum class Promotions : int { NoBishop, All };

void genAll(const Position& pos, MoveStack& list, int ply, Promotions promotions);
// Non-captures without promotions, castling included.
void genQuiet(const Position& pos, MoveStack& list, int ply);
// Captures, every promotion and en-passant captures.
void genCaptures(const Position& pos, MoveStack& list, int ply, Promotions promotions);
// genCaptures without the captures of pawns (en passant stays).
void genPieceCaptures(const Position& pos, MoveStack& list, int ply, Promotions promotions);
void genQuietChecks(const Position& pos, MoveStack& list, int ply);
void genChecks(const Position& pos, MoveStack& list, int ply);
void genEvasions(const Position& pos, MoveStack& list, int ply, Promotions promotions);
void genAllOrEvasions(const Position& pos, MoveStack& list, int ply, Promotions promotions);
bool moveIsValid(const Position& pos, Move move);
// True when one of list.entry[first, end) can be made in the position.
bool listHasLegalMove(Position& pos, const MoveStack& list, int first, int end);
