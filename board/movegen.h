// Move generators. All write into the current ply's list of the position:
// firstMove[ply] .. firstMove[ply + 1]. None tests for leaving the king in check
// except the king part of genEvasions; makeMove does that. The generators write
// moves only and leave every score slot as it was; ordering is the search's.
#pragma once

#include "board/position.h"

// Which promotion pieces a generator produces. A bishop is almost never a
// better promotion than the queen, so play leaves it out; perft, analysis and
// move input need every piece. Queen, knight, rook, then bishop.
enum class Promotions : int { NoBishop, All };

void genAll(Position& pos, Promotions promotions);
// Non-captures without promotions, castling included.
void genQuiet(Position& pos);
// Captures, every promotion and en-passant captures.
void genCaptures(Position& pos, Promotions promotions);
// genCaptures without the captures of pawns (en passant stays).
void genPieceCaptures(Position& pos, Promotions promotions);
void genQuietChecks(Position& pos);
void genChecks(Position& pos);
void genEvasions(Position& pos, Promotions promotions);
void genAllOrEvasions(Position& pos, Promotions promotions);
bool moveIsValid(const Position& pos, Move move);
