// SPDX-License-Identifier: GPL-3.0-or-later
// Games in PGN, read whole and written back in export format. The reader
// takes the tag pairs, the move text with its comments ({} and ;), nested
// variations, NAGs and !?-style suffixes, move numbers in any form, escape
// lines (%) and the termination marker; every move is checked against the
// legal moves of its position, from the FEN tag when the game has one (a
// Chess960 game, named so by its Variant tag, from that FEN or the standard
// start, with castling as O-O, O-O-O or the king taking its rook). A
// game that cannot be read to its end keeps what was read before the fault
// and says where reading stopped; the next game is read as usual. Moves
// are read in SAN, coordinates or long algebraic ("e2-e4", "Ng1xf3"), with
// "e.p." after an en-passant capture, joined to it or not. A game is read
// up to MaxGamePly plies, and variations up to MaxVariationNesting deep;
// beyond, reading of the game stops with a note. A comment or a '<' left
// open runs to the end of the input: that input is lost, with a note.
//
// The writer puts the seven-tag roster first and in order, the other tags
// after it, and wraps the move text at ExportLineLength characters, with
// moves in standard SAN (moveToStandardSan) and NAGs as $n.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/position.h"

constexpr int ExportLineLength = 79;  // characters of a move-text line, the line feed not counted
// Variations nested deeper than this stop the reading of a game: the
// reader and the writer recurse once per level.
constexpr int MaxVariationNesting = 64;

// NAGs of the move assessments, and the suffixes that stand for them.
constexpr int NagGood = 1, NagMistake = 2, NagBrilliant = 3, NagBlunder = 4, NagInteresting = 5, NagDubious = 6;
constexpr int MaxNag = 255;

struct PgnTag {
    std::string name;
    std::string value;
};

struct PgnLine;

// A move with what follows it: its NAGs, the comments after it, and the
// variations that replace it (played from the position before it).
struct PgnNode {
    Move move = 0;
    std::vector<int> nags;
    std::vector<std::string> comments;
    std::vector<PgnLine> variations;
};

struct PgnLine {
    std::vector<std::string> comments;  // before the first move
    std::vector<PgnNode> moves;
    std::vector<std::string> after;     // comments after a variation's closing parenthesis
};

struct PgnGame {
    std::vector<PgnTag> tags;  // in the order read
    std::string fen;           // the FEN tag's value when the game starts from it, else empty
    PgnLine line;              // the moves played
    std::string result;        // the termination marker read, empty when none was read
    std::string stopped;       // why reading stopped before the end of the game, empty when read whole
    // Why the input from some place on is not read as games (a comment
    // left open runs to the end of the input, or the file cannot be read
    // further), on the game being read when that was found: the last game
    // read, or a game of its own with nothing else when no game was being
    // read. Empty when every byte was read.
    std::string lost;
    long firstLine = 0;        // line of the file where the game begins
};

// The value of a tag, or nullptr when the game has none.
const std::string* findTag(const PgnGame& game, const char* name);

// Where the games come from, a file or a block of text, and the reading
// place in it; what it holds is the reader's own (pgn.cpp).
struct PgnInput;
struct PgnInputDelete {
    void operator()(PgnInput* input) const;
};
struct PgnReader {
    std::unique_ptr<PgnInput, PgnInputDelete> input;
};

// A reader of the games of a file (left open: the caller closes it; the
// reader reads ahead of the games it gave) or of a block of text (which
// must outlive the reader). Both read every byte alike: a NUL is a
// character as any other.
PgnReader pgnFileReader(std::FILE* file);
PgnReader pgnTextReader(const char* text, std::size_t size);

// Reads the next game; false at the end of the input, when no game is left.
// With `withMoves` false the move text is only passed over, which is all a
// count of the games needs.
bool readPgnGame(PgnReader& reader, PgnGame& game, bool withMoves = true);

// Whether the game's Variant tag names Chess960: "chess960", "fischerandom"
// or "960" once letter case and blanks are set aside ("Chess 960",
// "Fischerandom"). A game of any other variant is read as standard chess.
bool isChess960Game(const PgnGame& game);

// The position a game starts from: its FEN tag or the initial position,
// set up as Chess960 (pos.chess960) when isChess960Game says so or the
// FEN's castling rights can only be Fischer random's. False, with the
// reason, when the FEN cannot be used (its board is not a legal position,
// or the side not to move is in check).
bool startPosition(const PgnGame& game, Position& pos, std::string* reason = nullptr);

// The move number of the game's first move (the FEN's full-move field, 1
// when there is none or it is not a positive number).
int firstMoveNumber(const PgnGame& game);

// The whole game in export format, ending with an empty line. The notes of
// where reading stopped and of lost input are written as comments after
// the moves (the latter only when the game has a usable start position).
std::string writePgnGame(const PgnGame& game);
