// SPDX-License-Identifier: GPL-3.0-or-later
// Move generators: exact lists and order on small positions, the promotion
// choice, untouched score slots, and the generators checked against each
// other and against perft counts over the positions of perft.epd and
// positions reached from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "tests/board/fixtures.h"
#include "tools/perft.h"

namespace {

using board_test::newMoveStack;
using board_test::plyMoves;

class MoveGen : public ::testing::Test {
protected:
    void SetUp() override {
        pos_ = std::make_unique<Position>();
        list_ = newMoveStack();
    }

    // The position of `fen`, then the moves of `played` (coordinates) made.
    Position& load(const char* fen, std::initializer_list<const char*> played = {}) {
        setPositionFromFenOn(*pos_, fen);
        for (const char* coord : played) {
            resetMoveStack(*list_);
            const Move chosen = board_test::generatedMove(*pos_, *list_, coord, Promotions::NoBishop);
            EXPECT_EQ(makeMove(*pos_, chosen), 1) << fen << " " << coord;
        }
        resetMoveStack(*list_);
        return *pos_;
    }

    std::unique_ptr<Position> pos_;
    std::unique_ptr<MoveStack> list_;
};

// The coordinate texts of a list, in order (promotions carry their letter).
std::string coords(const std::vector<Move>& moves) {
    std::string out;
    for (Move m : moves) {
        if (!out.empty()) out += ' ';
        out += moveToCoord(m);
    }
    return out;
}

// A generator as the tests call it: the position, the stack it writes to and
// the ply whose list it fills.
using Generator = void (*)(const Position&, MoveStack&, int);

// The moves of the root list (ply 0) after running gen.
std::vector<Move> generate(const Position& pos, MoveStack& list, Generator gen) {
    gen(pos, list, 0);
    return plyMoves(list, 0);
}

// The generators with the promotions of play (no bishop); the promotion
// choice has its own test below and perft asks for every piece.
void playGenAll(const Position& pos, MoveStack& list, int ply) { genAll(pos, list, ply, Promotions::NoBishop); }
void playGenCaptures(const Position& pos, MoveStack& list, int ply) {
    genCaptures(pos, list, ply, Promotions::NoBishop);
}
void playGenPieceCaptures(const Position& pos, MoveStack& list, int ply) {
    genPieceCaptures(pos, list, ply, Promotions::NoBishop);
}
void playGenEvasions(const Position& pos, MoveStack& list, int ply) {
    genEvasions(pos, list, ply, Promotions::NoBishop);
}
void playGenAllOrEvasions(const Position& pos, MoveStack& list, int ply) {
    genAllOrEvasions(pos, list, ply, Promotions::NoBishop);
}

// Plays the move and tells whether it is legal: makeMove accepts it and the
// mover's king is not attacked afterwards (an independent look, since
// makeMove trusts that a side in check only passes evasions). When
// `givesCheck` is set it receives whether the opponent is then in check.
// Whether the mover's king is safe after `m`, found by moving the pieces on a
// copy without makeMove, whose own test relies on being given an evasion when
// in check. Castling is never legal in check and is not handled here.
bool kingSafeAfter(const Position& pos, Move m) {
    std::unique_ptr<Position> copy(new Position());
    copyPosition(*copy, pos);
    Position& p = *copy;
    const int us = pos.side, them = pos.xside;
    const Square from = fromSquare(m), to = toSquare(m);
    const int type = typeOf(p.board[from]);
    const Square victim = isEnPassant(m) ? Square(us == White ? to - 8 : to + 8) : to;
    if (!isEmpty(p.board[victim])) {
        liftPiece(p, victim, them, typeOf(p.board[victim]));
        p.board[victim] = Empty;
    }
    liftPiece(p, from, us, type);
    p.board[from] = Empty;
    const int placed = isPromotion(m) ? promotionType(m) : type;
    placePiece(p, to, us, placed);
    p.board[to] = makeCode(us, placed);
    if (type == King) p.kingSquare[us] = to;
    return findAttacker(p, p.kingSquare[us], them) == NoSquare;
}

bool legal(Position& pos, Move m, bool* givesCheck = nullptr) {
    const bool wasInCheck = inCheck(pos);
    if (wasInCheck && (isCastling(m) || !kingSafeAfter(pos, m))) return false;
    // Out of check makeMove's own test must refuse a move that exposes the
    // king; in check it must accept every evasion.
    const int made = makeMove(pos, m);
    EXPECT_TRUE(made || !wasInCheck) << "makeMove refused the evasion " << moveToCoord(m);
    if (!made) return false;
    const bool ok = findAttacker(pos, pos.kingSquare[pos.xside], pos.side) == NoSquare;
    EXPECT_TRUE(ok) << "makeMove accepted " << moveToCoord(m);
    if (givesCheck) *givesCheck = findAttacker(pos, pos.kingSquare[pos.side], pos.xside) != NoSquare;
    unmakeMove(pos);
    return ok;
}

std::set<Move> legalSet(Position& pos, const std::vector<Move>& moves) {
    std::set<Move> out;
    for (Move m : moves)
        if (legal(pos, m)) out.insert(m);
    return out;
}

struct EpdLine {
    std::string fen;
    std::vector<std::uint64_t> counts;  // counts[d - 1] = perft(d)
};

std::vector<EpdLine> readPerftFile() {
    std::vector<EpdLine> lines;
    std::ifstream in(std::string(ZARN_DATA_DIR) + "/perft.epd");
    std::string text;
    PerftEpdLine epd;
    while (std::getline(in, text)) {
        if (readPerftEpdLine(text.c_str(), epd) != EpdRead::Ok) continue;
        EpdLine line{epd.fen, {}};
        for (int i = 0; i < epd.entryCount; ++i) {
            const auto& e = epd.entries[i];
            if (e.depth >= 1 && std::size_t(e.depth) > line.counts.size()) line.counts.resize(std::size_t(e.depth));
            if (e.depth >= 1) line.counts[std::size_t(e.depth) - 1] = e.count;
        }
        lines.push_back(line);
    }
    return lines;
}

Move find(const std::vector<Move>& moves, const char* coord) {
    for (Move m : moves)
        if (std::strcmp(moveToCoord(m), coord) == 0) return m;
    return NullMove;
}

// ------------------------------------------------------------ exact lists

TEST_F(MoveGen, ListsKeepTheirGenerationOrder) {
    struct Case {
        const char* name;
        const char* fen;
        Generator gen;
        const char* expected;
        std::initializer_list<const char*> played = {};
    };
    const Case cases[] = {
        {"genAll: pieces from the highest square down", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         playGenAll,
         "h2h3 h2h4 g2g3 g2g4 f2f3 f2f4 e2e3 e2e4 d2d3 d2d4 c2c3 c2c4 b2b3 b2b4 a2a3 a2a4 g1f3 g1h3 b1a3 b1c3"},
        {"genQuiet: double push before the single push, then knights", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         genQuiet,
         "a2a4 a2a3 b2b4 b2b3 c2c4 c2c3 d2d4 d2d3 e2e4 e2e3 f2f4 f2f3 g2g4 g2g3 h2h4 h2h3 b1a3 b1c3 g1f3 g1h3"},
        {"genQuiet black: castling short then long, pushes by target", "r3k2r/p7/8/8/8/8/8/4K3 b kq - 0 1", genQuiet,
         "e8g8 e8c8 a7a5 a7a6 a8b8 a8c8 a8d8 h8h1 h8h2 h8h3 h8h4 h8h5 h8h6 h8h7 h8f8 h8g8 e8d7 e8e7 e8f7 e8d8 e8f8"},
        {"genCaptures: pieces, seventh-rank pawns, a-side then h-side captures",
         "r6k/1P6/8/2p1p3/3P4/5N2/8/4K3 w - - 0 1", playGenCaptures,
         "f3e5 b7b8Q b7b8N b7b8R b7a8Q b7a8N b7a8R d4c5 d4e5"},
        {"genPieceCaptures: no pawn victims, promotions kept", "r6k/1P6/8/2p1p3/3P4/5N2/8/4K3 w - - 0 1",
         playGenPieceCaptures, "b7b8Q b7b8N b7b8R b7a8Q b7a8N b7a8R"},
        {"genCaptures: en passant from the h-side first", "4k3/4p3/8/3P1P2/8/8/8/4K3 b - - 0 1", playGenCaptures,
         "f5e6 d5e6", {"e7e5"}},
        {"genAll: en passant from the a-side first", "4k3/4p3/8/3P1P2/8/8/8/4K3 b - - 0 1", playGenAll,
         "f5f6 d5d6 e1e2 e1f1 e1d1 e1d2 e1f2 d5e6 f5e6", {"e7e5"}},
        {"genEvasions: king, pawn blocks, knight, rook", "7k/8/8/b7/7R/8/1PP5/1N2K3 w - - 0 1", playGenEvasions,
         "e1d1 e1f1 e1e2 e1f2 c2c3 b2b4 b1d2 b1c3 h4b4"},
        {"genEvasions: a king beside a rook checking along the rank", "7k/8/8/8/8/8/8/3rK3 w - - 0 1", playGenEvasions,
         "e1d1 e1e2 e1f2"},
        // knight d3 and rook a1: f1 stays on the rook's rank behind the king
        {"genEvasions: double check leaves only king moves", "7k/8/8/8/8/R2n4/8/r3K3 w - - 0 1", playGenEvasions,
         "e1d2 e1e2"},
        // discovered checks by the knight f3 (bishop h1) and the pawn c5
        // (rook a5); the pawn d3 shields the king from rook d1 along the file,
        // so only its capture onto c4, a direct check, comes (last)
        {"genQuietChecks", "8/7K/1p6/R1Pk4/2p5/3P1N2/8/3R3B w - - 0 1", genQuietChecks,
         "f3e1 f3g1 f3d2 f3h2 f3d4 f3h4 f3e5 f3g5 c5c6"},
        {"genChecks", "8/7K/1p6/R1Pk4/2p5/3P1N2/8/3R3B w - - 0 1", genChecks,
         "f3e1 f3g1 f3d2 f3h2 f3d4 f3h4 f3e5 f3g5 c5b6 c5c6 d3c4"},
        // a rook shielding the queen's diagonal, a king shielding its rook's
        // file, then direct checks by bishop and queen
        {"genQuietChecks: king and slider discoverers", "4k3/8/2R5/8/Q3K1B1/8/8/4R3 w - - 0 1", genQuietChecks,
         "c6c1 c6c2 c6c3 c6c4 c6c5 c6a6 c6b6 c6d6 c6e6 c6f6 c6g6 c6h6 c6c7 c6c8 e4d3 e4f3 e4d4 e4f4 e4d5 e4f5 g4h5 "
         "g4d7 a4a8"},
        {"genEvasions: en passant of the checking pawn", "8/8/8/2k5/4p3/8/3P4/4K3 w - - 0 1", playGenEvasions,
         "c5b4 c5c4 c5d4 c5b5 c5d5 c5b6 c5c6 c5d6 e4d3", {"d2d4"}},
    };
    for (const Case& c : cases) {
        Position& pos = load(c.fen, c.played);
        EXPECT_EQ(coords(generate(pos, *list_, c.gen)), c.expected) << c.name;
    }
}

TEST_F(MoveGen, PromotionSetDependsOnTheCallersChoice) {
    struct Case {
        Promotions promotions;
        const char* from;
        const char* expected;
    };
    const Case cases[] = {
        {Promotions::NoBishop, "b7b8", "b7b8Q b7b8N b7b8R"},
        {Promotions::All, "b7b8", "b7b8Q b7b8N b7b8R b7b8B"},
        {Promotions::NoBishop, "b7a8", "b7a8Q b7a8N b7a8R"},
        {Promotions::All, "b7a8", "b7a8Q b7a8N b7a8R b7a8B"},
    };
    // Every generator that promotes makes the same choice. The a8 rook
    // checks the e8 king, so both promotions are also evasions: the capture
    // of the checker and the block on b8.
    for (const Case& c : cases) {
        for (auto gen : {genAll, genCaptures, genPieceCaptures, genEvasions, genAllOrEvasions}) {
            Position& pos = load("r3K3/1P6/8/8/8/8/8/7k w - - 0 1");
            gen(pos, *list_, 0, c.promotions);
            std::vector<Move> moves;
            for (Move m : plyMoves(*list_, 0))
                if (std::strncmp(moveToCoord(m), c.from, 4) == 0) moves.push_back(m);
            EXPECT_EQ(coords(moves), c.expected) << c.from;
            for (Move m : moves) EXPECT_TRUE(isPromotion(m) && isPawnMove(m));
        }
    }
}

TEST_F(MoveGen, GeneratorsLeaveSlotScoresAlone) {
    Position& pos = load("r3k2r/1P4P1/8/3pP3/4N3/8/PP3PPP/R3K2R w KQkq d6 0 1");
    MoveStack& list = *list_;
    for (MoveEntry& e : list.entry) e.score = 0xABCDu;
    for (Generator gen : {playGenAll, playGenCaptures, playGenPieceCaptures, genQuiet, genQuietChecks, genChecks}) {
        EXPECT_FALSE(generate(pos, list, gen).empty());
    }
    for (const MoveEntry& e : list.entry) ASSERT_EQ(e.score, 0xABCDu);
    Position& checked = load("4k3/8/8/8/8/8/1P6/r3K3 w - - 0 1");
    for (MoveEntry& e : list.entry) e.score = 0xABCDu;
    EXPECT_FALSE(generate(checked, list, playGenEvasions).empty());
    for (const MoveEntry& e : list.entry) ASSERT_EQ(e.score, 0xABCDu);
}

// A generator fills the list of the ply it is given, starting where the
// list of the ply above ends, and leaves the lists above alone: a line of
// play generates ply after ply into one stack.
TEST_F(MoveGen, GeneratorsFillTheListOfTheirPly) {
    struct Case {
        const char* fen;
        std::vector<Generator> generators;
    };
    const Case cases[] = {
        {"r3k2r/1P4P1/8/3pP3/4N3/8/PP3PPP/R3K2R w KQkq d6 0 1",
         {playGenAll, playGenCaptures, playGenPieceCaptures, genQuiet, genQuietChecks, genChecks,
          playGenAllOrEvasions}},
        {"4k3/8/8/8/8/8/1P6/r3K3 w - - 0 1", {playGenEvasions, playGenAllOrEvasions}},
    };
    for (const Case& c : cases) {
        for (Generator gen : c.generators) {
            Position& pos = load(c.fen);
            MoveStack& list = *list_;
            const std::vector<Move> root = generate(pos, list, playGenAll);
            auto alone = board_test::newMoveStack();
            const std::vector<Move> expected = generate(pos, *alone, gen);
            ASSERT_FALSE(expected.empty()) << c.fen;
            gen(pos, list, 1);
            gen(pos, list, 2);
            EXPECT_EQ(list.first[1], int(root.size())) << c.fen;
            EXPECT_EQ(list.first[2], list.first[1] + int(expected.size())) << c.fen;
            EXPECT_EQ(plyMoves(list, 0), root) << c.fen;
            EXPECT_EQ(plyMoves(list, 1), expected) << c.fen;
            EXPECT_EQ(plyMoves(list, 2), expected) << c.fen;
        }
    }
}

TEST_F(MoveGen, CastlingIsGeneratedThroughAnAttackedSquareAndMakeRefusesIt) {
    Position& pos = load("4k1r1/8/8/8/8/8/8/4K2R w K - 0 1");
    const std::vector<Move> moves = generate(pos, *list_, playGenAll);
    const Move castle = find(moves, "e1g1");
    ASSERT_NE(castle, NullMove);
    EXPECT_EQ(castle, makeMoveWord(4, 6, ShortCastleFlag));
    EXPECT_EQ(makeMove(pos, castle), 0);
    // a piece between king and rook stops it
    Position& blocked = load("4k3/8/8/8/8/8/8/4KN1R w K - 0 1");
    EXPECT_EQ(find(generate(blocked, *list_, playGenAll), "e1g1"), NullMove);
    EXPECT_EQ(find(generate(blocked, *list_, genQuiet), "e1g1"), NullMove);
}

TEST_F(MoveGen, EnPassantAfterADoublePushAppearsOnceInEachCaptureList) {
    Position& pos = load("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", {"d7d5"});
    ASSERT_EQ(pos.epSquare, 43);
    const Move ep = makeMoveWord(36, 43, 0x15000000);
    for (Generator gen : {playGenAll, playGenCaptures, playGenPieceCaptures}) {
        const std::vector<Move> moves = generate(pos, *list_, gen);
        EXPECT_EQ(std::count(moves.begin(), moves.end(), ep), 1);
    }
}

TEST_F(MoveGen, MoveIsValidAcceptsOnlyPlayableQuietMoves) {
    Position& pos = load("r3k2r/1P6/8/8/3p4/8/4P3/RNB1K2R w KQkq - 0 1");
    struct Case {
        Move move;
        bool valid;
        const char* what;
    };
    const Case cases[] = {
        {makeMoveWord(12, 28), true, "double push"},
        {makeMoveWord(12, 20), true, "single push"},
        {makeMoveWord(49, 57), false, "push onto the last rank"},
        {makeMoveWord(12, 21), false, "pawn sideways step"},
        {makeMoveWord(1, 18), true, "knight"},
        {makeMoveWord(1, 19), false, "knight to a non-knight square"},
        {makeMoveWord(2, 29), true, "bishop along an empty diagonal"},
        {makeMoveWord(2, 10), false, "bishop along a file"},
        {makeMoveWord(0, 8), true, "rook"},
        {makeMoveWord(0, 3), false, "rook through its own knight"},
        {makeMoveWord(0, 56), false, "rook capture"},
        {makeMoveWord(4, 5), true, "king step"},
        {makeMoveWord(4, 20), false, "king two squares"},
        {makeMoveWord(26, 18), false, "a piece that is no longer there"},
        {makeMoveWord(27, 19), false, "an opponent's pawn"},
        {makeMoveWord(4, 6, ShortCastleFlag), true, "short castling"},
        {makeMoveWord(4, 2, LongCastleFlag), false, "long castling with pieces between"},
        {NullMove, false, "null move"},
    };
    for (const Case& c : cases) EXPECT_EQ(moveIsValid(pos, c.move), c.valid) << c.what;

    Position& noRight = load("r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1");
    EXPECT_FALSE(moveIsValid(noRight, makeMoveWord(4, 6, ShortCastleFlag)));
    EXPECT_TRUE(moveIsValid(noRight, makeMoveWord(4, 2, LongCastleFlag)));
    Position& black = load("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_TRUE(moveIsValid(black, makeMoveWord(60, 62, ShortCastleFlag)));
    EXPECT_TRUE(moveIsValid(black, makeMoveWord(60, 52)));
    EXPECT_FALSE(moveIsValid(black, makeMoveWord(4, 6, ShortCastleFlag)));  // not black's king
}

// ----------------------------------------- generators against each other

// Visits the positions of perft.epd and, from each, positions reached by a
// few fixed pseudo-random walks of legal moves.
template <class Visit>
void forPositions(Position& pos, MoveStack& list, Visit visit) {
    std::uint64_t rng = 0x9E3779B97F4A7C15ULL;
    auto next = [&rng] {
        rng ^= rng << 13;
        rng ^= rng >> 7;
        rng ^= rng << 17;
        return rng;
    };
    for (const EpdLine& line : readPerftFile()) {
        for (int walk = 0; walk < 4; ++walk) {
            setPositionFromFenOn(pos, line.fen.c_str());
            for (int step = 0; step < 10; ++step) {
                resetMoveStack(list);
                visit(line.fen, step);
                const std::vector<Move> legalMoves = [&] {
                    std::vector<Move> out;
                    for (Move m : generate(pos, list, playGenAllOrEvasions))
                        if (legal(pos, m)) out.push_back(m);
                    return out;
                }();
                if (legalMoves.empty()) break;
                ASSERT_EQ(makeMove(pos, legalMoves[next() % legalMoves.size()]), 1);
            }
        }
    }
}

TEST_F(MoveGen, GeneratorsAgreeWithEachOther) {
    Position& pos = *pos_;
    int visited = 0, inCheckSeen = 0, quietChecksSeen = 0;
    MoveStack& list = *list_;
    forPositions(pos, list, [&](const std::string& fen, int step) {
        ++visited;
        const std::string where = fen + " after " + std::to_string(step) + " moves";
        std::vector<Move> all = generate(pos, list, playGenAll);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "duplicate in genAll: " << where;

        if (inCheck(pos)) {
            ++inCheckSeen;
            const std::vector<Move> evasions = generate(pos, list, playGenEvasions);
            EXPECT_EQ(legalSet(pos, all), legalSet(pos, evasions)) << where;
            // the king's destinations are tested by the generator itself
            for (Move m : evasions) {
                if (fromSquare(m) != pos.kingSquare[pos.side]) continue;
                EXPECT_TRUE(legal(pos, m)) << moveToCoord(m) << " " << where;
            }
            if (pos.checkers[pos.historyPly] & DoubleCheckBit) {
                for (Move m : evasions) EXPECT_EQ(fromSquare(m), pos.kingSquare[pos.side]) << where;
            }
            return;
        }

        // Captures and quiet moves split genAll exactly.
        const std::vector<Move> captures = generate(pos, list, playGenCaptures);
        const std::vector<Move> quiet = generate(pos, list, genQuiet);
        std::vector<Move> both = captures;
        both.insert(both.end(), quiet.begin(), quiet.end());
        std::sort(both.begin(), both.end());
        EXPECT_EQ(both, all) << where;
        for (Move m : quiet) EXPECT_EQ(m & (CaptureFlag | PromotionFlag), 0u) << moveToCoord(m) << " " << where;
        for (Move m : captures) EXPECT_NE(m & (CaptureFlag | PromotionFlag), 0u) << moveToCoord(m) << " " << where;

        // genPieceCaptures: genCaptures less the pawn victims (en passant and
        // promotions stay).
        std::vector<Move> expectedPieceCaptures;
        for (Move m : captures)
            if (isEnPassant(m) || isPromotion(m) || typeOf(pos.board[toSquare(m)]) != Pawn)
                expectedPieceCaptures.push_back(m);
        std::vector<Move> pieceCaptures = generate(pos, list, playGenPieceCaptures);
        std::sort(pieceCaptures.begin(), pieceCaptures.end());
        std::sort(expectedPieceCaptures.begin(), expectedPieceCaptures.end());
        EXPECT_EQ(pieceCaptures, expectedPieceCaptures) << where;

        // Quiet checks: exactly the legal checking moves that are neither
        // captures, promotions nor castling. genChecks adds the checking
        // captures of pawns, except a pawn's capture that checks only by
        // leaving the enemy king's file.
        std::set<Move> expectedQuietChecks, expectedChecks;
        const Square enemyKing = pos.kingSquare[pos.xside];
        for (Move m : all) {
            bool check = false;
            if (!legal(pos, m, &check) || !check) continue;
            if ((m & (CaptureFlag | PromotionFlag)) == 0 && !isCastling(m)) {
                expectedQuietChecks.insert(m);
                expectedChecks.insert(m);
            }
            if (isCapture(m) && !isEnPassant(m) && !isPromotion(m) && typeOf(pos.board[toSquare(m)]) == Pawn) {
                const bool onlyUncoversFile = isPawnMove(m) && fileOf(fromSquare(m)) == fileOf(enemyKing) &&
                                              !(pawnAttackSources[pos.side][enemyKing] & bitOf[toSquare(m)]);
                if (!onlyUncoversFile) expectedChecks.insert(m);
            }
        }
        quietChecksSeen += int(expectedQuietChecks.size());
        std::vector<Move> quietChecks = generate(pos, list, genQuietChecks);
        std::vector<Move> sortedQuietChecks = quietChecks;
        std::sort(sortedQuietChecks.begin(), sortedQuietChecks.end());
        EXPECT_EQ(std::adjacent_find(sortedQuietChecks.begin(), sortedQuietChecks.end()), sortedQuietChecks.end())
            << "duplicate quiet check: " << where;
        EXPECT_EQ(legalSet(pos, quietChecks), expectedQuietChecks) << where;
        for (Move m : quietChecks)
            EXPECT_TRUE(std::binary_search(all.begin(), all.end(), m)) << moveToCoord(m) << " " << where;

        const std::vector<Move> checks = generate(pos, list, genChecks);
        for (Move m : checks)
            EXPECT_TRUE(std::binary_search(all.begin(), all.end(), m)) << moveToCoord(m) << " " << where;
        EXPECT_EQ(legalSet(pos, checks), expectedChecks) << where;
    });
    // the walks must have reached the cases the checks above are about
    EXPECT_GT(visited, 1000);
    EXPECT_GT(inCheckSeen, 20);
    EXPECT_GT(quietChecksSeen, 100);
}

TEST_F(MoveGen, EveryLegalMoveReadsBackFromItsText) {
    Position& pos = *pos_;
    MoveStack& list = *list_;
    forPositions(pos, list, [&](const std::string& fen, int step) {
        const std::string where = fen + " after " + std::to_string(step) + " moves";
        for (Move m : generate(pos, list, playGenAllOrEvasions)) {
            if (!legal(pos, m)) continue;
            const std::string san = moveToSan(pos, m);
            Move back = NullMove;
            EXPECT_EQ(parseSanMove(pos, san.c_str(), &back), 1) << san << " " << where;
            EXPECT_EQ(back, m) << san << " " << where;
            const std::string coord = moveToCoord(m);
            back = NullMove;
            EXPECT_EQ(parseCoordMove(pos, coord.c_str(), &back), 1) << coord << " " << where;
            EXPECT_EQ(back, m) << coord << " " << where;
            EXPECT_EQ(completeMove(pos, m & MoveIdentity), m) << coord << " " << where;
        }
    });
}

TEST_F(MoveGen, PerftCountsMatchTheReferenceFile) {
    Position& pos = *pos_;
    const std::uint64_t budget = 120000;  // nodes per position, to keep the test short
    int checked = 0;
    for (const EpdLine& line : readPerftFile()) {
        for (std::size_t d = 1; d <= line.counts.size() && line.counts[d - 1] <= budget; ++d) {
            setPositionFromFenOn(pos, line.fen.c_str());
            resetMoveStack(*list_);
            EXPECT_EQ(perftCount(pos, *list_, 0, int(d)), line.counts[d - 1]) << line.fen << " depth " << d;
            ++checked;
        }
    }
    EXPECT_GT(checked, 150);
}

}  // namespace
