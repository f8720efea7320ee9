// SPDX-License-Identifier: GPL-3.0-or-later
// Coordinate and SAN move reading on arbitrary text against a few positions.
// A word the readers turn into a move is only played when it is one of the
// position's legal moves (as game control and the search do); such a move
// must make and unmake cleanly, and its own texts must read back as itself.
// The readers themselves must never read outside the board for any text.
#include <cstring>
#include <memory>

#include "board/makemove.h"
#include "board/move_list.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "common/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Castling both ways, promotions with and without capture, en passant and a
// check to answer: the positions where move words are easiest to misread.
constexpr const char* Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "4k3/8/8/8/1b6/8/8/R3K2R w KQ - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};
constexpr int PositionCount = int(sizeof Positions / sizeof Positions[0]);

// The first byte of an input picks the position and two switches that change
// how words are read: castling written as king takes rook, and analysis
// (bishop promotions are generated only then).
constexpr std::uint8_t KingTakesRookBit = 0x10;
constexpr std::uint8_t AnalysisBit = 0x20;

Position& scratch() {
    static std::unique_ptr<Position> record = std::make_unique<Position>();
    return *record;
}

// The generated legal move with the identity of `move`, or 0. Moves are
// generated as game control does: in check only the evasions.
Move legalMatch(Position& pos, Move move, Promotions promotions) {
    static const std::unique_ptr<MoveStack> list = std::make_unique<MoveStack>();
    resetMoveStack(*list);
    genAllOrEvasions(pos, *list, 0, promotions);  // the root list
    for (int i = list->first[0]; i < list->first[1]; ++i) {
        const Move generated = list->entry[i].move;
        if ((generated & MoveIdentity) != (move & MoveIdentity)) continue;
        if (!makeMove(pos, generated)) return 0;
        unmakeMove(pos);
        return generated;
    }
    return 0;
}

void checkRecord(const Position& pos) {
    const char* reason = "";
    if (!positionIsOk(pos, &reason)) fuzz::fail("positionIsOk", reason);
    fuzzCheck(checkStateIsOk(pos), "check state");
}

// A legal move read from some text: make and unmake keep the record
// consistent, and the move's own SAN and coordinates read back as itself.
void checkLegalMove(Position& pos, Move move) {
    const U64 key = pos.key;
    fuzzCheck(makeMove(pos, move), "a legal move can be made");
    checkRecord(pos);
    unmakeMove(pos);
    checkRecord(pos);
    fuzzCheck(pos.key == key, "unmake restores the key");

    char san[32];
    std::snprintf(san, sizeof san, "%s", moveToSan(pos, move));
    Move again = 0;
    fuzzCheck(parseSanMove(pos, san, &again) == 1, san);
    fuzzCheck((again & MoveIdentity) == (move & MoveIdentity), san);
    char coordinate[16];
    std::snprintf(coordinate, sizeof coordinate, "%s", moveToCoord(move));
    again = 0;
    fuzzCheck(parseCoordMove(pos, coordinate, &again) == 1, coordinate);
    fuzzCheck((again & MoveIdentity) == (move & MoveIdentity), coordinate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string text = fuzz::asText(data + 1, size - 1);

    Position& pos = scratch();
    fuzzCheck(setPositionFromFenOn(pos, Positions[choice % PositionCount]), "a listed position");
    const bool kingTakesRook = (choice & KingTakesRookBit) != 0;
    const Promotions promotions = (choice & AnalysisBit) != 0 ? Promotions::All : Promotions::NoBishop;

    Move read = 0;
    if (parseCoordMove(pos, text.c_str(), &read)) {
        // A coordinate word names its own two squares: it is never read as
        // another move.
        if (text.size() >= 4 && text[0] >= 'a' && text[0] <= 'h' && !isCastling(read))
            fuzzCheck(std::strncmp(moveToCoord(read), text.c_str(), 4) == 0, text.c_str());
        // Game control reads king takes rook as castling while the front end
        // writes castling that way.
        if (kingTakesRook) read = kingTakesRookAsCastling(pos, read);
        if (const Move legal = legalMatch(pos, read, promotions)) checkLegalMove(pos, legal);
    }
    read = 0;
    if (parseSanMove(pos, text.c_str(), &read))
        if (const Move legal = legalMatch(pos, read, promotions)) checkLegalMove(pos, legal);
    return 0;
}
