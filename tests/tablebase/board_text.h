// SPDX-License-Identifier: GPL-3.0-or-later
// FEN helpers of the recognizer and bitbase tests: the same position with
// the colours exchanged, mirrored top to bottom or turned by 180 degrees.
// Only the board and the side to move are kept (no castling, no en passant).
#pragma once

#include <string>

#include "tools/fen_text.h"

namespace boardtext {

// Board field of a FEN as 64 characters by square (a1 = 0), '.' empty.
inline std::string squaresOf(const std::string& fen) {
    std::string squares(64, '.');
    int rank = 7, file = 0;
    for (char c : fen.substr(0, fen.find(' '))) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            squares[rank * 8 + file++] = c;
        }
    }
    return squares;
}

inline std::string fenOf(const std::string& squares, char side) { return fenOfSquares(squares, side); }

inline char swapCase(char c) {
    if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
    return c;
}

inline char otherSide(const std::string& fen) { return fen[fen.find(' ') + 1] == 'w' ? 'b' : 'w'; }

// Colours exchanged and the board mirrored top to bottom: the same chess
// position seen from the other side (square s goes to s ^ 56).
inline std::string colourReversed(const std::string& fen) {
    const std::string from = squaresOf(fen);
    std::string to(64, '.');
    for (int s = 0; s < 64; ++s) to[s ^ 56] = swapCase(from[s]);
    return fenOf(to, otherSide(fen));
}

// Colours exchanged and the board turned by 180 degrees (s goes to s ^ 63).
inline std::string turned(const std::string& fen) {
    const std::string from = squaresOf(fen);
    std::string to(64, '.');
    for (int s = 0; s < 64; ++s) to[s ^ 63] = swapCase(from[s]);
    return fenOf(to, otherSide(fen));
}

}  // namespace boardtext
