// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/movepick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/see.h"
#include "common/settings.h"
#include "search/thread.h"

namespace {

// The generators as the search calls them outside analysis.
void allMoves(SearchThread& th) { genAll(th.pos, th.list, th.ply, Promotions::NoBishop); }
void captureMoves(SearchThread& th) { genScoredCaptures(th); }
void quietMoves(SearchThread& th) { genQuiet(th.pos, th.list, th.ply); }

struct Picked {
    Move move;
    int stage;  // picker stage right after the move was handed out
};

class MovePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        th = std::make_unique<SearchThread>();
        pos = &th->pos;
        context.promotions = Promotions::NoBishop;
        th->context = &context;
        resetHistory();
    }

    void setFen(const char* fen) {
        setPositionFromFenOn(*pos, fen);
        th->ply = 0;
        resetMoveStack(th->list);
        clearKillers(*th);
    }

    // The current ply's list after running a generator.
    std::vector<Move> generated(void (*gen)(SearchThread&)) {
        gen(*th);
        std::vector<Move> moves;
        for (int i = th->list.first[th->ply]; i < th->list.first[th->ply + 1]; ++i)
            moves.push_back(th->list.entry[i].move);
        return moves;
    }

    // The generated move written "e2e4" or "e7e8q"; fails the test when absent.
    Move find(const std::string& text) {
        Square from = makeSquare(text[0] - 'a', text[1] - '1');
        Square to = makeSquare(text[2] - 'a', text[3] - '1');
        int promotion = 0;
        if (text.size() > 4) promotion = int(std::string("pnbrqk").find(char(std::tolower(text[4]))));
        for (Move m : generated(allMoves))
            if (fromSquare(m) == from && toSquare(m) == to && promotionType(m) == promotion) return m;
        ADD_FAILURE() << text << " is not generated here";
        return 0;
    }

    std::vector<Picked> pickAll(Move hashMove) {
        pickerStart(*th, hashMove);
        return drain();
    }
    std::vector<Picked> drain() {
        std::vector<Picked> out;
        for (int guard = 0; guard < 512; ++guard) {
            Move m = nextMove(*th);
            if (!m) break;
            out.push_back({m, th->pickers[th->ply].stage});
        }
        return out;
    }
    static std::vector<Move> movesOf(const std::vector<Picked>& picked) {
        std::vector<Move> moves;
        for (const Picked& p : picked) moves.push_back(p.move);
        return moves;
    }
    void setKillers(std::initializer_list<Move> moves) {
        int j = 0;
        for (Move m : moves) th->killers[th->ply][j++] = std::int32_t(m & MoveIdentity);
    }

    std::unique_ptr<SearchThread> th;
    Position* pos = nullptr;  // th's position
    SearchContext context;
};

std::vector<std::string> fensFrom(const char* file) {
    std::vector<std::string> fens;
    std::ifstream in(std::string(ZARN_DATA_DIR) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        std::string fen = line.substr(0, line.find(';'));
        if (!fen.empty()) fens.push_back(fen);
    }
    return fens;
}

// ---------------------------------------------------------------- coverage

// Whatever the hash move and killers, a node hands out exactly the moves the
// full generator makes, each once.
TEST_F(MovePickerTest, EveryGeneratedMoveExactlyOnce) {
    std::vector<std::string> fens = fensFrom("perft.epd");
    std::vector<std::string> more = fensFrom("mate2.epd");
    fens.insert(fens.end(), more.begin(), more.end());
    ASSERT_GT(fens.size(), 200u);
    std::uint32_t state = 12345;  // a fixed linear congruential sequence
    auto random = [&state] { return state = state * 1664525u + 1013904223u, state >> 8; };
    int nodes = 0;
    for (const std::string& fen : fens) {
        setFen(fen.c_str());
        // Walk a few plies of a random game so that positions vary; the picker
        // runs at every ply of the walk.
        for (int ply = 0; ply < 12; ++ply) {
            if (inCheck(*pos)) break;
            std::vector<Move> all = generated(allMoves);
            std::vector<Move> quiets, captures;
            for (Move m : all) ((m & CaptureOrPromotion) ? captures : quiets).push_back(m);
            // Killers are distinct (killerUpdate keeps them so): draw from a shuffle.
            for (std::size_t i = quiets.size(); i > 1; --i) std::swap(quiets[i - 1], quiets[random() % i]);
            auto quiet = [&](std::size_t i) { return i < quiets.size() ? quiets[i] : Move(0); };
            auto capture = [&] { return captures.empty() ? Move(0) : captures[random() % captures.size()]; };
            for (int variant = 0; variant < 4; ++variant) {
                clearKillers(*th);
                Move hash = 0;
                Move garbage = makeMoveWord(Square(random() % 64), Square(random() % 64));
                switch (variant) {
                case 1:  // a quiet hash move that is also a killer; a capture as killer
                    hash = quiet(0) & MoveIdentity;
                    setKillers({quiet(1), hash, capture(), quiet(2)});
                    break;
                case 2: {  // a capture as hash move; a killer from nowhere
                    hash = capture() & MoveIdentity;
                    bool copy = garbage == (quiet(0) & MoveIdentity) || garbage == (quiet(1) & MoveIdentity);
                    setKillers({copy ? Move(0) : garbage, quiet(0), 0, quiet(1)});
                    break;
                }
                case 3:  // any move as hash move, usually not one of this position
                    hash = garbage;
                    setKillers({quiet(3), quiet(0), quiet(1), quiet(2)});
                    break;
                }
                std::vector<Move> picked = movesOf(pickAll(hash));
                // A move of this position given as hash move comes first, with
                // the same flags the generator gives it.
                if (hash && (variant == 1 || variant == 2)) {
                    auto same = [hash](Move m) { return (m & MoveIdentity) == hash; };
                    ASSERT_FALSE(picked.empty());
                    EXPECT_EQ(picked[0], *std::find_if(all.begin(), all.end(), same))
                        << fen << " ply " << ply << " variant " << variant;
                }
                std::vector<Move> want = all;
                std::sort(picked.begin(), picked.end());
                std::sort(want.begin(), want.end());
                ASSERT_EQ(picked, want) << fen << " ply " << ply << " variant " << variant;
                EXPECT_EQ(nextMove(*th), 0u) << "stays exhausted";
                ++nodes;
            }
            // Go on with a random legal move.
            std::vector<Move> order = all;
            std::rotate(order.begin(), order.begin() + (order.empty() ? 0 : random() % order.size()),
                        order.end());
            bool moved = false;
            for (Move m : order)
                if (makeMove(*pos, m)) {
                    moved = true;
                    break;
                }
            if (!moved) break;
        }
    }
    EXPECT_GT(nodes, 2000);
}

// ---------------------------------------------------------------- hash move

TEST_F(MovePickerTest, StaleHashMoveIsNotReturned) {
    // White: Ke1, Nb1, Bc1, pawns on the second rank; black: Ke8, pawn d5.
    setFen("4k3/8/8/3p4/8/8/PPPPPPPP/RNB1K3 w - - 0 1");
    struct Case { const char* what; Move hash; };
    const Case cases[] = {
        {"opponent's piece on from", makeMoveWord(35, 27)},     // d5-d4
        {"empty from", makeMoveWord(28, 36)},                  // e4-e5
        {"own piece on to", makeMoveWord(1, 11)},              // b1-d2
        {"bishop moving like a knight", makeMoveWord(2, 19)},  // c1-d3
        {"slider through a piece", makeMoveWord(2, 20)},       // c1-e3 past d2
    };
    std::vector<Move> want = generated(allMoves);
    std::sort(want.begin(), want.end());
    for (const Case& c : cases) {
        std::vector<Picked> picked = pickAll(c.hash);
        ASSERT_FALSE(picked.empty());
        EXPECT_EQ(th->pickers[0].hashMove, 0u) << c.what;
        EXPECT_NE(picked[0].stage, PickGenCaptures) << c.what << ": handed out as hash move";
        std::vector<Move> moves = movesOf(picked);
        std::sort(moves.begin(), moves.end());
        EXPECT_EQ(moves, want) << c.what;
    }
    // a2-a3 is a fine hash move: it comes first, completed, and only once.
    std::vector<Move> moves = movesOf(pickAll(makeMoveWord(8, 16)));
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0], makeMoveWord(8, 16, PawnFlag));
    EXPECT_EQ(std::count(moves.begin(), moves.end(), moves[0]), 1);
}

TEST_F(MovePickerTest, CollidingHashMovesThatCannotBeMadeAreRefused) {
    struct Case { const char* fen; Move hash; };
    const Case cases[] = {
        // A pawn reaching the last rank with no promotion piece.
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", makeMoveWord(48, 56)},
        // The enemy king as the victim.
        {"8/8/8/k7/8/8/8/R3K3 w - - 0 1", makeMoveWord(0, 32)},
        // A promotion piece on a move that is no promotion.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", makeMoveWord(0, 8) | Queen << 16},
        // A pawn moving sideways, a double push from the wrong rank, a
        // capture of an empty square that is not the en-passant square.
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", makeMoveWord(20, 21)},
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", makeMoveWord(20, 36)},
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", makeMoveWord(20, 29)},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        std::vector<Picked> picked = pickAll(c.hash);
        ASSERT_FALSE(picked.empty()) << c.fen;
        EXPECT_NE(picked[0].stage, PickGenCaptures) << c.fen;
        EXPECT_EQ(th->pickers[0].hashMove, 0u) << c.fen;
    }
}

TEST_F(MovePickerTest, HashMoveThatCapturesComesOnce) {
    setFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    Move exd5 = find("e4d5");
    std::vector<Picked> picked = pickAll(exd5 & MoveIdentity);
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked[0].move, exd5) << "completed with its capture and pawn flags";
    std::vector<Move> moves = movesOf(picked);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), exd5), 1);
    EXPECT_EQ(moves.size(), generated(allMoves).size());
}

TEST_F(MovePickerTest, NoCapturesNoKillersGivesHashThenQuietsInGenerationOrder) {
    setFen("4k3/8/8/8/8/8/3P4/R3K2N w Q - 0 1");
    Move hash = find("h1g3");
    std::vector<Move> quiet = generated(quietMoves);
    std::vector<Picked> picked = pickAll(hash);
    ASSERT_EQ(picked.size(), quiet.size());
    EXPECT_EQ(picked[0].move, hash);
    EXPECT_EQ(picked[0].stage, PickGenCaptures);
    quiet.erase(std::find(quiet.begin(), quiet.end(), hash));
    for (std::size_t i = 1; i < picked.size(); ++i) {
        EXPECT_EQ(picked[i].move, quiet[i - 1]) << "history 256 everywhere keeps generation order";
        EXPECT_EQ(picked[i].stage, PickQuiets);
    }
    EXPECT_EQ(nextMove(*th), 0u);
    EXPECT_EQ(nextMove(*th), 0u);
}

// ---------------------------------------------------------------- killers

TEST_F(MovePickerTest, KillersFollowCapturesAndSkipHashAndImpossibleOnes) {
    // White can capture d5 with the e4 pawn; quiet moves of the rook and king.
    setFen("4k3/8/8/3p4/4P3/8/8/R3K3 w - - 0 1");
    Move hash = find("a1a5");
    Move a1b1 = find("a1b1"), e1f2 = find("e1f2");
    // killer 0: the hash move; 1: a capture (not a quiet move here); 2, 3 playable.
    setKillers({hash, find("e4d5"), a1b1, e1f2});
    std::vector<Picked> picked = pickAll(hash);
    ASSERT_GE(picked.size(), 4u);
    EXPECT_EQ(picked[0].move, hash);
    EXPECT_EQ(picked[1].move, find("e4d5"));
    EXPECT_EQ(picked[1].stage, PickCaptures);
    EXPECT_EQ(picked[2].move, a1b1);
    EXPECT_EQ(picked[2].stage, PickKillers + 2);
    EXPECT_EQ(picked[3].move, e1f2);
    EXPECT_EQ(picked[3].stage, PickKillers + 3);
    const MovePicker& mp = th->pickers[0];
    EXPECT_EQ(mp.killerTried[0], 0u);
    EXPECT_EQ(mp.killerTried[1], 0u);
    EXPECT_EQ(mp.killerTried[2], a1b1);
    EXPECT_EQ(mp.killerTried[3], e1f2);
    std::vector<Move> moves = movesOf(picked);
    for (Move m : {hash, a1b1, e1f2}) EXPECT_EQ(std::count(moves.begin(), moves.end(), m), 1);
    for (std::size_t i = 4; i < picked.size(); ++i) EXPECT_EQ(picked[i].stage, PickQuiets);
}

TEST_F(MovePickerTest, KillerWhosePieceIsGoneIsSkipped) {
    setFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    setKillers({makeMoveWord(1, 18), makeMoveWord(0, 16)});  // b1-c3, a1-a3: no such pieces
    std::vector<Picked> picked = pickAll(0);
    for (const Picked& p : picked) {
        EXPECT_EQ(p.stage, PickQuiets);
        EXPECT_EQ(typeOf(pos->board[fromSquare(p.move)]), King);
    }
    EXPECT_EQ(picked.size(), 5u);
}

TEST_F(MovePickerTest, KillerUpdateMovesToFrontWithoutCopies) {
    struct Case { std::int32_t before[4]; Move move; std::int32_t after[4]; };
    const Case cases[] = {
        {{1, 2, 3, 4}, 9, {9, 1, 2, 3}},        // new: the oldest drops out
        {{1, 2, 3, 4}, 1, {1, 2, 3, 4}},        // already first
        {{1, 2, 3, 4}, 2, {2, 1, 3, 4}},
        {{1, 2, 3, 4}, 3, {3, 1, 2, 4}},
        {{1, 2, 3, 4}, 4, {4, 1, 2, 3}},
        {{0, 0, 0, 0}, 7, {7, 0, 0, 0}},
        {{5, 0, 0, 0}, 0x15000000 | 5, {5, 0, 0, 0}},  // flags do not count
        {{5, 0, 0, 0}, 0x10000000 | 6, {6, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        std::copy(std::begin(c.before), std::end(c.before), th->killers[3]);
        th->ply = 3;
        killerUpdate(*th, c.move);
        EXPECT_TRUE(std::equal(std::begin(c.after), std::end(c.after), th->killers[3]))
            << "move " << c.move << ": " << th->killers[3][0] << " " << th->killers[3][1] << " "
            << th->killers[3][2] << " " << th->killers[3][3];
    }
}

// ---------------------------------------------------------------- captures

TEST_F(MovePickerTest, GoodCapturesBestFirstLosingOnesLast) {
    // The d5 knight hangs to three white pieces; Qxh5 takes a pawn that g6
    // defends, which loses material.
    setFen("r3k3/1p6/6p1/3n3p/8/2N2Q2/8/3RK3 w - - 0 1");
    Move nxd5 = find("c3d5"), rxd5 = find("d1d5"), qxd5 = find("f3d5"), qxh5 = find("f3h5");
    ASSERT_FALSE(seeNotLosing(*pos, qxh5));
    std::vector<Picked> picked = pickAll(0);
    ASSERT_GE(picked.size(), 4u);
    EXPECT_EQ(picked[0].move, nxd5) << "least valuable attacker first";
    EXPECT_EQ(picked[1].move, rxd5);
    EXPECT_EQ(picked[2].move, qxd5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(picked[i].stage, PickCaptures);
    for (std::size_t i = 3; i + 1 < picked.size(); ++i) EXPECT_EQ(picked[i].stage, PickQuiets);
    EXPECT_EQ(picked.back().move, qxh5);
    EXPECT_EQ(picked.back().stage, PickDeferred);
}

TEST_F(MovePickerTest, SeventeenthLosingCaptureIsNotDeferred) {
    // Two white queens, each walled in by eight defended black pawns and
    // knights (three of them next to both), and a rook that can take the
    // defended a3 knight: seventeen captures, all losing.
    setFen("4k2K/8/8/2ppppn1/1ppQnQn1/n1ppnnn1/8/R7 w - - 0 1");
    std::vector<Move> captures = generated(captureMoves);
    ASSERT_EQ(captures.size(), 17u);
    for (Move m : captures) ASSERT_FALSE(seeNotLosing(*pos, m)) << moveToCoord(m);
    std::vector<Move> quiet = generated(quietMoves);
    ASSERT_FALSE(quiet.empty());

    std::vector<Picked> picked = pickAll(0);
    ASSERT_EQ(picked.size(), 17 + quiet.size());
    // The 17th losing capture met comes at once, still in the capture stage.
    EXPECT_TRUE(isCapture(picked[0].move));
    EXPECT_EQ(picked[0].stage, PickCaptures);
    for (std::size_t i = 1; i <= quiet.size(); ++i) EXPECT_EQ(picked[i].stage, PickQuiets);
    // The first sixteen come after the quiet moves, in the order met: the
    // rook's capture scores highest, so it was met first.
    const MovePicker& mp = th->pickers[0];
    ASSERT_EQ(mp.deferredCount, 16);
    EXPECT_EQ(mp.deferred[0], find("a1a3"));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(picked[1 + quiet.size() + i].move, mp.deferred[i]);
        EXPECT_EQ(picked[1 + quiet.size() + i].stage, PickDeferred);
    }
    std::vector<Move> moves = movesOf(picked);
    for (Move m : captures) EXPECT_EQ(std::count(moves.begin(), moves.end(), m), 1) << moveToCoord(m);
}

// ---------------------------------------------------------------- history

TEST_F(MovePickerTest, HistoryOrdersQuietMoves) {
    setFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Move a1a7 = find("a1a7"), e1d2 = find("e1d2");
    historyUpdate(*pos, a1a7, 9);   // + (9/4)^2 = 4
    historyUpdate(*pos, e1d2, 16);  // + 16
    historyUpdate(*pos, e1d2, 3);   // + 0
    EXPECT_EQ(history[toSquare(a1a7) * 64 + makeCode(White, Rook)], 256u + 4);
    EXPECT_EQ(history[toSquare(e1d2) * 64 + makeCode(White, King)], 256u + 16);
    std::vector<Picked> picked = pickAll(0);
    ASSERT_GE(picked.size(), 2u);
    EXPECT_EQ(picked[0].move, e1d2);
    EXPECT_EQ(picked[1].move, a1a7);
}

TEST_F(MovePickerTest, HistoryIsIndexedByTheMovingPieceCode) {
    setFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    Move e8d7 = makeMoveWord(60, 51);
    historyUpdate(*pos, e8d7, 8);
    EXPECT_EQ(history[51 * 64 + makeCode(Black, King)], 256u + 4);
    EXPECT_EQ(history[51 * 64 + makeCode(White, King)], 256u);
    historyUpdate(*pos, makeMoveWord(0, 63), 40);  // nothing on a1: no counter to raise
    EXPECT_EQ(std::count_if(std::begin(history), std::end(history), [](U32 h) { return h != 256; }), 1);
    resetHistory();
    EXPECT_TRUE(std::all_of(std::begin(history), std::end(history), [](U32 h) { return h == 256; }));
}

// ---------------------------------------------------------------- pre-sorted lists

TEST_F(MovePickerTest, OrderMoveListUsesTheBands) {
    // White: Ke1, Ra1, Nc3, pawn e5 that may take d6 en passant; black: Ke8,
    // Rh8, Qb5, pawn d5.
    setFen("4k2r/8/8/1q1pP3/8/2N5/8/R3K3 w k d6 0 1");
    Move hash = find("a1a2");
    Move nxb5 = find("c3b5"), nxd5 = find("c3d5"), exd6 = find("e5d6");
    Move k0 = find("e1f1"), k1 = find("a1b1"), k2 = find("e1d2"), k3 = find("c3e4");
    Move loved = find("a1a4");
    setKillers({k0, k1, k2, k3});
    historyUpdate(*pos, loved, 12);  // 256 + 9
    historyUpdate(*pos, exd6, 40);   // en passant lands on an empty square: history band
    genAll(*pos, th->list, 0, Promotions::NoBishop);
    orderMoveList(*th, hash & MoveIdentity);
    const int first = th->list.first[0], end = th->list.first[1];
    std::vector<MoveEntry> list(th->list.entry + first, th->list.entry + end);
    ASSERT_GE(list.size(), 9u);
    EXPECT_EQ(list[0].move, hash);
    EXPECT_EQ(list[0].score, 0x40000000u);
    EXPECT_EQ(list[1].move, nxb5);
    EXPECT_EQ(list[1].score, 0x20000000u + 16 * Queen - Knight);
    EXPECT_EQ(list[2].move, nxd5);
    EXPECT_EQ(list[2].score, 0x20000000u + 16 * Pawn - Knight);
    const Move killers[4] = {k0, k1, k2, k3};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(list[3 + j].move, killers[j]) << "killer " << j;
        EXPECT_EQ(list[3 + j].score, 0x10000000u - j);
    }
    EXPECT_EQ(list[7].move, exd6);
    EXPECT_EQ(list[7].score, 256u + 100);
    EXPECT_EQ(list[8].move, loved);
    for (std::size_t i = 9; i < list.size(); ++i) EXPECT_EQ(list[i].score, 256u);
    // Equal scores keep generation order.
    std::vector<Move> gen = generated(allMoves);
    std::vector<Move> rest;
    for (Move m : gen)
        if (std::find_if(list.begin(), list.begin() + 9, [m](const MoveEntry& e) { return e.move == m; }) ==
            list.begin() + 9)
            rest.push_back(m);
    ASSERT_EQ(rest.size(), list.size() - 9);
    for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(list[9 + i].move, rest[i]);
}

TEST_F(MovePickerTest, PresortedStageWalksTheListWithoutSkipping) {
    setFen("4k3/8/8/3p4/4P3/8/8/R3K3 w - - 0 1");
    Move hash = find("a1a5");
    setKillers({find("a1b1")});
    genAll(*pos, th->list, 0, Promotions::NoBishop);
    orderMoveList(*th, hash);
    std::vector<Move> sorted;
    for (int i = th->list.first[0]; i < th->list.first[1]; ++i) sorted.push_back(th->list.entry[i].move);
    pickerStartSorted(*th);
    th->pickers[0].hashMove = hash;
    std::vector<Picked> picked = drain();
    EXPECT_EQ(movesOf(picked), sorted);
    for (const Picked& p : picked) EXPECT_EQ(p.stage, PickPresorted);
    EXPECT_EQ(nextMove(*th), 0u);
}

TEST_F(MovePickerTest, SelectionStepExchangesWithEveryGreaterLaterEntry) {
    const U32 scores[] = {1, 2, 2, 3};  // the two 2s are told apart by their moves
    for (int i = 0; i < 4; ++i) th->list.entry[i] = {Move(10 + i), scores[i]};
    selectBest(th->list, 0, 4);
    EXPECT_EQ(th->list.entry[0].move, 13u);
    selectBest(th->list, 1, 4);
    // After the first step the order is 13, 10, 12, 11 (1 went out to where 3 was).
    EXPECT_EQ(th->list.entry[1].move, 12u);
    selectBest(th->list, 2, 4);
    EXPECT_EQ(th->list.entry[2].move, 11u);
    EXPECT_EQ(th->list.entry[3].move, 10u);
}

// ---------------------------------------------------------------- ordering table

TEST_F(MovePickerTest, OrderPstMirrorsForBlack) {
    struct Case { int type; Square s; int white; };
    const Case cases[] = {
        {Pawn, 12, -20},  {Pawn, 11, -16}, {Pawn, 52, 20}, {Pawn, 0, 0},   {Knight, 0, -10},
        {Knight, 27, 12}, {Bishop, 9, 4},  {Rook, 27, 0},  {Queen, 27, 8}, {Queen, 3, 0},
        {King, 6, 0},     {King, 2, -4},   {King, 60, -40}, {King, 31, -32}, {King, 20, -16},
    };
    for (const Case& c : cases) EXPECT_EQ(orderPst[c.type * 64 + c.s], c.white) << c.type << " on " << c.s;
    for (int type = 0; type < 6; ++type)
        for (Square s = 0; s < 64; ++s)
            EXPECT_EQ(orderPst[(type + 6) * 64 + s], orderPst[type * 64 + (s ^ 56)]) << type << " " << s;
}

}  // namespace
