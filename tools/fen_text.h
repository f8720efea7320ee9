// SPDX-License-Identifier: GPL-3.0-or-later
// FEN text of a board given as 64 characters by square (a1 = 0, '.' for an
// empty square) and the side to move; no castling, no en passant. Shared by
// the bitbase generator's samples and the tests that build positions.
#pragma once

#include <string>

inline std::string fenOfSquares(const std::string& squares, char side) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            char c = squares[rank * 8 + file];
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    return fen + ' ' + side + " - - 0 1";
}
