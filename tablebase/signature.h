// SPDX-License-Identifier: GPL-3.0-or-later
// Material signatures of the distance-to-mate tables: how many pawns,
// knights, bishops, rooks and queens each side has (kings are implied).
// A table is stored once for a material and its colour-reversed twin: the
// side written first in the name ("KQKR": king and queen against king and
// rook) is the stronger one, or either when both sides are alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tablebase/max_men.h"

constexpr int TbPieceTypes = 5;   // pawn .. queen

struct Signature {
    std::uint8_t count[2][TbPieceTypes];  // [side][pawn .. queen]; side 0 is written first
};

int signatureMen(const Signature& sig);  // kings included
bool signatureHasPawns(const Signature& sig);
bool operator==(const Signature& a, const Signature& b);

// "KQKR" and the like: each side a K followed by Q, R, B, N, P letters in
// any order and case. False for anything else or more than TablebaseMaxMen men.
bool parseSignature(const char* text, Signature* sig);
// The name with each side's letters in the order Q, R, B, N, P.
std::string signatureName(const Signature& sig);
// The same material with the sides exchanged.
Signature reversedSignature(const Signature& sig);
// True when side 0 is the stronger side (or both are alike): the
// orientation under which a material is stored.
bool isStoredOrientation(const Signature& sig);

// Every stored material of 3..TablebaseMaxMen men, fewer men first and, among
// equal men, fewer pawns first: a table's captures and promotions always
// lead to tables earlier in this list. A table's number is its place + 1.
const std::vector<Signature>& storedSignatures();
// The signed table number of a material given as ten counts (white's pawns
// .. queens, then black's): positive when white's material is the stored
// first side, negative for the colour-reversed table, 0 when no table
// describes it (too many men, or bare kings).
int tableForCounts(const int counts[10]);
// The same for a signature (side 0 taken as white).
int tableNumber(const Signature& sig);
