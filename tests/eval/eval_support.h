// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the evaluation tests: tables built once, positions from
// FEN text, evaluation states with a chosen lazy window, the colour-mirrored
// FEN, and the positions of the data files.
#pragma once

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawn_table.h"

namespace evaltest {

// Other tests may free or rebuild the shared tables, so their presence is
// checked on every call.
inline void ensureTables() {
    if (!pawnTables[PawnTableCount - 1]) allocatePawnTables();
    if (!materialTable) buildMaterialTable();
}

// A position record of its own (the record is large, so it lives on the heap).
struct Board {
    std::unique_ptr<Position> record = std::make_unique<Position>();
    explicit Board(const std::string& fen) {
        ensureTables();
        setPositionFromFenOn(*record, fen.c_str());
    }
    Position& operator*() { return *record; }
    Position* operator->() { return record.get(); }
};

// An evaluation state whose lazy window (pawns of material balance, the
// exit taken at or beyond either bound) is low..high; pawn table 0.
inline EvalState lazyWindow(int low, int high) {
    EvalState state;
    state.lazyLow = low;
    state.lazyHigh = high;
    return state;
}

// Ranks flipped, colours swapped, side to move, castling and en passant
// mirrored.
inline std::string mirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castling, ep;
    in >> board >> side >> castling >> ep;
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : board) {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else {
            rank += std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
        }
    }
    ranks.push_back(rank);
    std::string out;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
    out += side == "b" ? " w " : " b ";
    std::string rights;
    for (char c : std::string("KQkq")) {
        const char swapped = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
        if (castling.find(swapped) != std::string::npos) rights += c;
    }
    out += rights.empty() ? "-" : rights;
    if (ep.size() == 2) {
        ep[1] = ep[1] == '3' ? '6' : ep[1] == '6' ? '3' : ep[1];
        out += " " + ep;
    } else {
        out += " -";
    }
    return out;
}

// FEN of a position record (board, side, castling, en passant).
inline std::string fenOf(const Position& pos) {
    std::string out;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const PieceCode p = pos.board[rank * 8 + file];
            if (p == Empty) {
                ++empty;
                continue;
            }
            if (empty) out += char('0' + empty);
            empty = 0;
            const char letter = pieceLetters[typeOf(p)];
            out += colourOf(p) == White ? letter : char(std::tolower(letter));
        }
        if (empty) out += char('0' + empty);
        if (rank) out += '/';
    }
    out += pos.side == White ? " w " : " b ";
    std::string rights;
    if (pos.castling & WhiteShort) rights += 'K';
    if (pos.castling & WhiteLong) rights += 'Q';
    if (pos.castling & BlackShort) rights += 'k';
    if (pos.castling & BlackLong) rights += 'q';
    out += rights.empty() ? "-" : rights;
    if (pos.epSquare >= 0) {
        out += ' ';
        out += char('a' + fileOf(pos.epSquare));
        out += char('1' + rankOf(pos.epSquare));
    } else {
        out += " -";
    }
    return out;
}

inline std::string dataPath(const char* name) { return std::string(ZARN_DATA_DIR) + "/" + name; }

// The FEN fields of every line of an EPD file.
inline std::vector<std::string> epdPositions(const char* name) {
    std::vector<std::string> fens;
    std::ifstream in(dataPath(name));
    std::string line;
    while (std::getline(in, line)) {
        const auto cut = line.find(';');
        std::istringstream fields(line.substr(0, cut));
        std::string board, side, castling, ep;
        if (fields >> board >> side >> castling >> ep) fens.push_back(board + " " + side + " " + castling + " " + ep);
    }
    return fens;
}

// Every position reached while playing the games of a PGN file from the
// start position (the start position of each game included).
inline std::vector<std::string> pgnPositions(const char* name) {
    std::vector<std::string> fens;
    std::ifstream in(dataPath(name));
    ensureTables();
    auto pos = std::make_unique<Position>();
    setInitialPositionOn(*pos);
    bool inGame = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            if (inGame) setInitialPositionOn(*pos);
            inGame = false;
            continue;
        }
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (!inGame) fens.push_back(fenOf(*pos));
            inGame = true;
            if (word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*") continue;
            std::size_t at = 0;
            while (at < word.size() && (std::isdigit(static_cast<unsigned char>(word[at])) || word[at] == '.')) ++at;
            const std::string san = word.substr(at);
            if (san.empty()) continue;
            Move move = 0;
            if (!parseSanMove(*pos, san.c_str(), &move) || !makeMove(*pos, move)) break;
            fens.push_back(fenOf(*pos));
        }
    }
    return fens;
}

}  // namespace evaltest
