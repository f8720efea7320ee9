// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/movegen.h"
#include "platform/check.h"
#include "tests/board/fixtures.h"

using namespace board_test;

namespace {

// Each pawn move carries PawnFlag on top of its kind, so a hand-built move must have the same flag
// set a generator would give it, or makeMove and sameBoardState see a different move. An
// en-passant capture, for example, carries all three flags.
constexpr U32 PawnPush = PawnFlag;
constexpr U32 PawnDouble = PawnFlag | DoublePushFlag;
constexpr U32 PawnCapture = PawnFlag | CaptureFlag;
constexpr U32 EnPassantCapture = PawnFlag | CaptureFlag | EnPassantFlag;

// The promotion flag plus the promoted piece type in bits 16 and up. It is ORed onto PawnPush or
// PawnCapture in the tests below.
U32 promotion(int type) { return PromotionFlag | U32(type) << 16; }

// One make/unmake case; `legal` is the result makeMove must return, 1 when the move is made and 0
// when it is refused.
struct MoveCase {
    const char* name;
    const char* fen;
    Move move;
    int legal;
};

// Makes the move, checks the result and the record, takes it back and checks
// that the record is exactly as before.
void checkMakeAndUnmake(const MoveCase& c) {
    // The trace names the failing case, since every case runs through this one function.
    SCOPED_TRACE(c.name);
    auto pos = positionFromFen(c.fen);
    auto before = newPosition();
    // The copy is taken before the make, so the comparison at the end covers both a
    // made-and-unmade move and a refused one.
    copyPosition(*before, *pos);
    const int made = makeChecked(*pos, c.move);
    EXPECT_EQ(made, c.legal);
    if (made) {
        // A position fresh from a FEN starts at historyPly 0, so one made move puts it at 1.
        EXPECT_EQ(pos->historyPly, 1);
        unmakeChecked(*pos);
    }
    // Checked on both paths: a refused move must leave the record exactly as an unmade one would.
    EXPECT_TRUE(sameBoardState(*pos, *before));
}

// Pins, en passant that empties the king's rank, the squares the king crosses while castling, and
// king moves, each made on its own position.
TEST(MakeMove, LegalityOfPinsEnPassantCastlingAndKingMoves) {
    const MoveCase cases[] = {
        {"pinned knight", "4k3/4r3/8/8/8/8/4N3/4K3 w - -", mv(sq("e2"), sq("c3")), 0},
        {"pinned rook along its line", "4k3/4r3/8/8/8/8/4R3/4K3 w - -", mv(sq("e2"), sq("e5")), 1},
        {"pinned rook takes the pinner", "4k3/4r3/8/8/8/8/4R3/4K3 w - -", mv(sq("e2"), sq("e7"), CaptureFlag), 1},
        {"pinned rook leaves the line", "4k3/4r3/8/8/8/8/4R3/4K3 w - -", mv(sq("e2"), sq("d2")), 0},
        {"bishop pinned on a diagonal", "4k3/8/8/b7/8/8/3B4/4K3 w - -", mv(sq("d2"), sq("e3")), 0},
        {"bishop along the pin diagonal", "4k3/8/8/b7/8/8/3B4/4K3 w - -", mv(sq("d2"), sq("b4")), 1},
        {"pawn pushed along a file pin", "4r1k1/8/8/8/8/8/4P3/4K3 w - -", mv(sq("e2"), sq("e3"), PawnPush), 1},
        {"pawn push off a diagonal pin", "4k3/8/8/8/8/2q5/3P4/4K3 w - -", mv(sq("d2"), sq("d3"), PawnPush), 0},
        // En passant that empties the king's rank.
        {"ep captured pawn beyond", "8/8/8/KPp4r/8/8/8/4k3 w - c6", mv(sq("b5"), sq("c6"), EnPassantCapture), 0},
        {"ep captured pawn between", "8/8/8/KpP4q/8/8/8/4k3 w - b6", mv(sq("c5"), sq("b6"), EnPassantCapture), 0},
        {"ep black on rank 4", "8/8/8/8/R2Pp2k/8/8/4K3 b - d3", mv(sq("e4"), sq("d3"), EnPassantCapture), 0},
        {"ep with a bishop on the rank", "8/8/8/KPp4b/8/8/8/4k3 w - c6", mv(sq("b5"), sq("c6"), EnPassantCapture), 1},
        {"ep with a piece between", "8/8/8/KPp1N2r/8/8/8/4k3 w - c6", mv(sq("b5"), sq("c6"), EnPassantCapture), 1},
        // Castling.
        {"short castling", "4k3/8/8/8/8/8/8/R3K2R w KQ -", mv(sq("e1"), sq("g1"), ShortCastleFlag), 1},
        {"long castling", "4k3/8/8/8/8/8/8/R3K2R w KQ -", mv(sq("e1"), sq("c1"), LongCastleFlag), 1},
        {"castling out of check", "4k3/4r3/8/8/8/8/8/R3K2R w KQ -", mv(sq("e1"), sq("g1"), ShortCastleFlag), 0},
        {"castling through f1", "4kr2/8/8/8/8/8/8/R3K2R w KQ -", mv(sq("e1"), sq("g1"), ShortCastleFlag), 0},
        {"castling onto g1", "4k1r1/8/8/8/8/8/8/R3K2R w KQ -", mv(sq("e1"), sq("g1"), ShortCastleFlag), 0},
        {"long castling through d1", "3rk3/8/8/8/8/8/8/R3K2R w KQ -", mv(sq("e1"), sq("c1"), LongCastleFlag), 0},
        {"long castling onto c1", "2r1k3/8/8/8/8/8/8/R3K2R w KQ -", mv(sq("e1"), sq("c1"), LongCastleFlag), 0},
        {"long castling with b1 attacked", "1r2k3/8/8/8/8/8/8/R3K2R w KQ -", mv(sq("e1"), sq("c1"), LongCastleFlag), 1},
        {"castling past a knight's attack", "4k3/8/8/8/8/8/3n4/R3K2R w KQ -", mv(sq("e1"), sq("g1"), ShortCastleFlag), 0},
        {"castling past a pawn's attack", "4k3/8/8/8/8/8/6p1/R3K2R w KQ -", mv(sq("e1"), sq("g1"), ShortCastleFlag), 0},
        {"black short castling", "r3k2r/8/8/8/8/8/8/4K3 b kq -", mv(sq("e8"), sq("g8"), ShortCastleFlag), 1},
        {"black long castling under fire", "r3k2r/8/8/8/8/8/8/3RK3 b kq -", mv(sq("e8"), sq("c8"), LongCastleFlag), 0},
        {"castling to a wrong square", "4k3/8/8/8/8/8/8/R3K2R w KQ -", mv(sq("e1"), sq("f1"), ShortCastleFlag), 0},
        {"castling without the rook", "4k3/8/8/8/8/8/8/R3K1N1 w Q -", mv(sq("e1"), sq("g1"), ShortCastleFlag), 0},
        // King moves are tested after they are made.
        {"king takes a protected piece", "4k3/8/8/8/8/2b5/3n4/4K3 w - -", mv(sq("e1"), sq("d2"), CaptureFlag), 0},
        {"king takes an unprotected piece", "4k3/8/8/8/8/8/3n4/4K3 w - -", mv(sq("e1"), sq("d2"), CaptureFlag), 1},
        {"king steps along the checking line", "4k3/8/8/8/8/8/8/r3K3 w - -", mv(sq("e1"), sq("f1")), 0},
        {"king next to the enemy king", "8/8/8/8/8/4k3/8/4K3 w - -", mv(sq("e1"), sq("e2")), 0},
    };
    // Each case gets a fresh position from its FEN, so no case depends on the one before it.
    for (const MoveCase& c : cases) checkMakeAndUnmake(c);
}

// The knight on e2 is pinned by the e7 rook, so makeMove returns 0 and historyPly stays at 0.
TEST(MakeMove, RefusedMoveLeavesNoTrace) {
    auto pos = positionFromFen("4k3/4r3/8/8/8/8/4N3/4K3 w - -");
    const U64 key = pos->key;
    EXPECT_EQ(makeMove(*pos, mv(sq("e2"), sq("c3"))), 0);
    EXPECT_EQ(pos->historyPly, 0);
    // The keys saved before the refusal do not disturb the next move.
    ASSERT_EQ(makeChecked(*pos, mv(sq("e1"), sq("d1"))), 1);
    unmakeChecked(*pos);
    // Make and unmake of the king move bring back the key the FEN gave, untouched by the refused
    // attempt.
    EXPECT_EQ(pos->key, key);
    EXPECT_TRUE(isConsistent(*pos));
}

// A white pawn on a7 beside a black rook on b8: the push promotes on a8, the capture takes the
// rook on b8.
TEST(MakeMove, EveryPromotionWithAndWithoutCapture) {
    for (int type : {Knight, Bishop, Rook, Queen}) {
        for (bool capture : {false, true}) {
            // type * 2 + capture gives a distinct number for each of the eight combinations.
            SCOPED_TRACE(type * 2 + capture);
            auto pos = positionFromFen("1r2k3/P7/8/8/8/8/8/4K3 w - -");
            auto before = newPosition();
            copyPosition(*before, *pos);
            const Move move = capture ? mv(sq("a7"), sq("b8"), PawnCapture | promotion(type))
                                      : mv(sq("a7"), sq("a8"), PawnPush | promotion(type));
            ASSERT_EQ(makeChecked(*pos, move), 1);
            // Each promotion removes the only white pawn and adds one piece of the chosen type.
            EXPECT_EQ(pos->pieceCount[White][Pawn], 0);
            EXPECT_EQ(pos->pieceCount[White][type], 1);
            EXPECT_EQ(pos->pieceCount[Black][Rook], capture ? 0 : 1);
            EXPECT_EQ(pos->nonPawnMaterial[White], nonPawnValue[type]);
            EXPECT_EQ(pos->nonPawnMaterial[Black], capture ? 0 : 500);
            // Two kings, the promoted piece and the black rook make 4; a capture of the rook
            // leaves 3.
            EXPECT_EQ(pos->pieceTotal, capture ? 3 : 4);
            EXPECT_EQ(pos->pawnKey, sideKey);  // no pawn left on the board
            // The promotion is a pawn move, so it resets the fifty-move counter.
            EXPECT_EQ(pos->fifty, 0);
            unmakeChecked(*pos);
            EXPECT_TRUE(sameBoardState(*pos, *before));
        }
    }
}

// From the start position no black pawn can reach e3, so the double push e2e4 records no
// en-passant square.
TEST(MakeMove, EnPassantSquareOnlyWhenACaptureIsPossible) {
    auto pos = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const U64 startKey = pos->key;
    ASSERT_EQ(makeChecked(*pos, mv(sq("e2"), sq("e4"), PawnDouble)), 1);
    EXPECT_EQ(pos->epSquare, -1);
    // The key is the one of the same position set up without an en-passant square.
    auto same = positionFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(pos->key, same->key);
    unmakeChecked(*pos);
    EXPECT_EQ(pos->key, startKey);

    // Here the black pawn on d4 can take on e3, so the same double push does set the square.
    pos = positionFromFen("4k3/8/8/8/3p4/8/4P3/4K3 w - -");
    ASSERT_EQ(makeChecked(*pos, mv(sq("e2"), sq("e4"), PawnDouble)), 1);
    EXPECT_EQ(pos->epSquare, sq("e3"));
    ASSERT_EQ(makeChecked(*pos, mv(sq("d4"), sq("e3"), EnPassantCapture)), 1);
    // The en-passant capture empties e4, where the captured pawn stood, not e3, its target square.
    EXPECT_EQ(pos->board[sq("e4")], Empty);
    EXPECT_EQ(pos->board[sq("e3")], makeCode(Black, Pawn));
    EXPECT_EQ(pos->pieceCount[White][Pawn], 0);
    EXPECT_EQ(pos->epSquare, -1);
    // The first unmake brings back e3, which is the en-passant square before the capture; the
    // second brings back the FEN position.
    unmakeChecked(*pos);
    EXPECT_EQ(pos->epSquare, sq("e3"));
    unmakeChecked(*pos);
    EXPECT_TRUE(sameBoardState(*pos, *positionFromFen("4k3/8/8/8/3p4/8/4P3/4K3 w - -")));
}

// Each right is lost when its king or rook square is left or captured on. For example, h1xh8
// removes both short rights, so WhiteLong and BlackLong remain.
TEST(MakeMove, CastlingRightsFollowTheSquaresTouched) {
    struct RightsCase {
        const char* fen;
        Move move;
        int rights;
    };
    const RightsCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", mv(sq("a8"), sq("a1"), CaptureFlag), WhiteShort | BlackShort},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", mv(sq("h1"), sq("h8"), CaptureFlag), WhiteLong | BlackLong},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", mv(sq("e1"), sq("e2")), BlackShort | BlackLong},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", mv(sq("e1"), sq("g1"), ShortCastleFlag), BlackShort | BlackLong},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", mv(sq("e8"), sq("c8"), LongCastleFlag), WhiteShort | WhiteLong},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", mv(sq("a1"), sq("b1")), WhiteShort | BlackShort | BlackLong},
    };
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.fen);
        auto pos = positionFromFen(c.fen);
        ASSERT_EQ(makeChecked(*pos, c.move), 1);
        EXPECT_EQ(pos->castling, c.rights);
        unmakeChecked(*pos);
        // Every unmake restores the full KQkq set the FEN gave, which the test writes as 15.
        EXPECT_EQ(pos->castling, 15);
    }
    // The rook moves with the king.
    auto pos = positionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    // Long castling moves the rook from a1 to d1 along with the king.
    ASSERT_EQ(makeChecked(*pos, mv(sq("e1"), sq("c1"), LongCastleFlag)), 1);
    EXPECT_EQ(pos->board[sq("d1")], makeCode(White, Rook));
    EXPECT_EQ(pos->board[sq("a1")], Empty);
    EXPECT_EQ(pos->kingSquare[White], sq("c1"));
    // Castling leaves fifty at 0, whereas the plain rook move a1a2 in the test below takes it from
    // 0 to 1.
    EXPECT_EQ(pos->fifty, 0);
}

// Trace: a1a2 gives 1 and e8d8 gives 2. The pawn push e2e3 resets the counter to 0. Then d8e8 and
// e1f1 give 2, even though e1f1 loses the Q right. Finally h1f2 and a2a8 give 4.
TEST(MakeMove, FiftyMoveCounter) {
    auto pos = positionFromFen("4k3/8/8/8/8/8/4P3/R3K2n w Q -");
    ASSERT_EQ(makeChecked(*pos, mv(sq("a1"), sq("a2"))), 1);
    EXPECT_EQ(pos->fifty, 1);
    ASSERT_EQ(makeChecked(*pos, mv(sq("e8"), sq("d8"))), 1);
    EXPECT_EQ(pos->fifty, 2);
    ASSERT_EQ(makeChecked(*pos, mv(sq("e2"), sq("e3"), PawnPush)), 1);
    EXPECT_EQ(pos->fifty, 0);
    ASSERT_EQ(makeChecked(*pos, mv(sq("d8"), sq("e8"))), 1);
    ASSERT_EQ(makeChecked(*pos, mv(sq("e1"), sq("f1"))), 1);
    EXPECT_EQ(pos->fifty, 2);
    ASSERT_EQ(makeChecked(*pos, mv(sq("h1"), sq("f2"))), 1);
    ASSERT_EQ(makeChecked(*pos, mv(sq("a2"), sq("a8"))), 1);
    EXPECT_EQ(pos->fifty, 4);
    // Seven moves were made, so seven unmakes return to the FEN position and its counter of 0.
    for (int i = 0; i < 7; ++i) unmakeChecked(*pos);
    EXPECT_EQ(pos->fifty, 0);
}

// `checkers` is the value recorded at checkers[historyPly]. It is NotInCheck, the square of the
// single checker, or a checker's square ORed with DoubleCheckBit.
struct CheckStateCase {
    const char* name;
    const char* fen;
    Move move;
    int checkers;
};

TEST(MakeMove, CheckStateAfterTheMove) {
    // DoubleCheckBit is converted once to int so the cases can OR it with a Square.
    const int doubleCheck = int(DoubleCheckBit);
    const CheckStateCase cases[] = {
        {"quiet", "4k3/8/8/8/4N3/8/8/4RK2 w - -", mv(sq("f1"), sq("g1")), NotInCheck},
        {"knight check and discovered rook", "4k3/8/8/8/4N3/8/8/4RK2 w - -", mv(sq("e4"), sq("f6")), sq("f6") | doubleCheck},
        {"discovered rook only", "4k3/8/8/8/4N3/8/8/4RK2 w - -", mv(sq("e4"), sq("c3")), sq("e1")},
        {"rook takes the blocker on its line", "4k3/8/8/8/4n3/8/8/4RK2 w - -", mv(sq("e1"), sq("e4"), CaptureFlag), sq("e4")},
        {"rook onto the line", "4k3/8/8/8/8/8/8/R4K2 w - -", mv(sq("a1"), sq("e1")), sq("e1")},
        {"bishop check", "4k3/8/8/8/8/8/8/4KB2 w - -", mv(sq("f1"), sq("b5")), sq("b5")},
        {"pawn check", "4k3/8/3P4/8/8/8/8/5K2 w - -", mv(sq("d6"), sq("d7"), PawnPush), sq("d7")},
        {"promotion check", "2k5/6P1/8/8/8/8/8/5K2 w - -", mv(sq("g7"), sq("g8"), PawnPush | promotion(Queen)), sq("g8")},
        {"knight promotion check", "8/3k1P2/8/8/8/8/8/5K2 w - -", mv(sq("f7"), sq("f8"), PawnPush | promotion(Knight)), sq("f8")},
        {"en passant: captured pawn opens a diagonal", "1k6/8/8/3Pp3/8/8/7B/4K3 w - e6", mv(sq("d5"), sq("e6"), EnPassantCapture), sq("h2")},
        {"en passant: from-square opens a diagonal", "k7/8/8/3Pp3/8/8/8/4K2B w - e6", mv(sq("d5"), sq("e6"), EnPassantCapture), sq("h1")},
        {"en passant: pawn checks", "8/5k2/8/3Pp3/8/8/8/4K3 w - e6", mv(sq("d5"), sq("e6"), EnPassantCapture), sq("e6")},
        {"en passant clears the rank", "8/8/8/k2Pp2R/8/8/8/4K3 w - e6", mv(sq("d5"), sq("e6"), EnPassantCapture), sq("h5")},
        {"castling gives check", "5k2/8/8/8/8/8/8/4K2R w K -", mv(sq("e1"), sq("g1"), ShortCastleFlag), sq("f1")},
        {"long castling gives check", "3k4/8/8/8/8/8/8/R3K3 w Q -", mv(sq("e1"), sq("c1"), LongCastleFlag), sq("d1")},
        {"king uncovers a rook", "4k3/8/8/8/8/8/4K3/4R3 w - -", mv(sq("e2"), sq("d3")), sq("e1")},
    };
    // Each case makes exactly one move from its FEN, so the state read is the one recorded by that
    // make.
    for (const CheckStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto pos = positionFromFen(c.fen);
        ASSERT_EQ(makeChecked(*pos, c.move), 1);
        EXPECT_EQ(pos->checkers[pos->historyPly], c.checkers);
    }
}

TEST(MakeMove, NullMove) {
    auto pos = positionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    auto before = newPosition();
    copyPosition(*before, *pos);
    // The counter is set on both copies so sameBoardState can compare them at the end, and so the
    // null move can be seen to keep it at 7.
    pos->fifty = 7;
    before->fifty = 7;
    makeNullMove(*pos);
    EXPECT_EQ(pos->side, Black);
    EXPECT_EQ(pos->xside, White);
    // The d6 square the FEN gave is cleared by the null move.
    EXPECT_EQ(pos->epSquare, -1);
    EXPECT_EQ(pos->fifty, 7);
    EXPECT_EQ(pos->historyPly, 1);
    EXPECT_EQ(pos->checkers[1], NotInCheck);
    EXPECT_EQ(pos->undo[0].move, NullMove);
    EXPECT_EQ(pos->undo[0].materialKey, before->materialKey);
    // The undo entry keeps only the low 32 bits of the key, which is what the test expects.
    EXPECT_EQ(pos->undo[0].key, U64(U32(before->key)));
    EXPECT_TRUE(isConsistent(*pos));
    // A move after the null move and back.
    ASSERT_EQ(makeChecked(*pos, mv(sq("e8"), sq("d8"))), 1);
    unmakeChecked(*pos);
    unmakeChecked(*pos);
    EXPECT_TRUE(sameBoardState(*pos, *before));
}

// Knights go out and back twice. After move 4 the start position comes back with white to move;
// after move 8 it comes back for the third time, so the count reaches 2.
TEST(MakeMove, RepetitionCount) {
    auto pos = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const Move shuffle[4] = {mv(sq("g1"), sq("f3")), mv(sq("g8"), sq("f6")), mv(sq("f3"), sq("g1")),
                             mv(sq("f6"), sq("g8"))};
    // From the fourth move on every position has been seen once before.
    const int expected[8] = {0, 0, 0, 1, 1, 1, 1, 2};
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(makeChecked(*pos, shuffle[i % 4]), 1);
        EXPECT_EQ(repetitionCount(*pos), expected[i]) << "after move " << i + 1;
    }
    // A pawn move ends the window: fifty below 4 never counts.
    ASSERT_EQ(makeChecked(*pos, mv(sq("e2"), sq("e3"), PawnPush)), 1);
    EXPECT_EQ(pos->fifty, 0);
    EXPECT_EQ(repetitionCount(*pos), 0);
}

// Makes and unmakes every generated move below pos (`ply` plies below the
// sweep's root), checking the record after every step and the full
// restoration after every unmake. The moves are read from the list in
// place, after the plies below have generated theirs.
void sweep(Position& pos, MoveStack& list, int ply, int depth, long& made) {
    // This ply's moves go into the list after the lists of the plies above, so the deeper calls
    // below never overwrite entries first to last.
    genAllOrEvasions(pos, list, ply, Promotions::All);
    const int first = list.first[ply], last = list.first[ply + 1];
    // Taken after generation, so every make and unmake of this ply is compared against the same
    // record.
    auto before = newPosition();
    copyPosition(*before, pos);
    for (int i = first; i < last; ++i) {
        const Move move = list.entry[i].move;
        // The side to move before the make: afterwards pos.side is the opponent, whose attacks on
        // this king are checked.
        const int side = pos.side;
        if (!makeMove(pos, move)) {
            // A refused move must leave the record as it was.
            ASSERT_TRUE(sameBoardState(pos, *before)) << "refused 0x" << std::hex << move;
            continue;
        }
        ++made;
        ASSERT_TRUE(isConsistent(pos)) << "move 0x" << std::hex << move;
        ASSERT_TRUE(checkStateAgrees(pos)) << "move 0x" << std::hex << move;
        ASSERT_FALSE(squareAttacked(pos, pos.kingSquare[side], pos.side)) << "own king left attacked";
        // With depth 2 from the root, every reply to every root move is made and unmade as well.
        if (depth > 1) sweep(pos, list, ply + 1, depth - 1, made);
        unmakeMove(pos);
        ASSERT_TRUE(isConsistent(pos)) << "unmake 0x" << std::hex << move;
        ASSERT_TRUE(sameBoardState(pos, *before)) << "unmake 0x" << std::hex << move;
    }
}

TEST(MakeMove, EveryMoveOfThePerftPositionsRestoresTheRecord) {
    // perftFens returns an empty list when the data file cannot be opened; the assertion stops the
    // test in that case instead of letting it pass with nothing done.
    const auto fens = perftFens();
    ASSERT_FALSE(fens.empty());
    long made = 0;
    auto list = newMoveStack();
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        auto pos = positionFromFen(fen.c_str());
        sweep(*pos, *list, 0, 2, made);
        // An ASSERT inside sweep returns only from its own call, so the test checks here for a
        // fatal failure and stops at the first one.
        if (HasFatalFailure()) return;
    }
    // `made` counts accepted moves at both plies over all positions.
    EXPECT_GT(made, 10000);
}

}  // namespace

// Debug builds stop at the first make or unmake that leaves an inconsistent
// record: a key out of step with the board is caught by the next move made.
TEST(MakeMoveDeathTest, DebugBuildStopsAtAnInconsistentRecord) {
    // Without invariant checks, makeMove would not die and the death assertion would fail.
    if (!AssertsEnabled) GTEST_SKIP() << "invariant checks are off in this build";
    auto pos = positionFromFen("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    // Flipping the lowest bit puts the key out of step with the board, while the board itself
    // stays valid.
    pos->key ^= 1;
    EXPECT_DEATH(makeMove(*pos, mv(sq("a1"), sq("a2"))), "check failed: positionIsOk");
}
