// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs a front end should not send, end to end over pipes: each gets a
// defined answer in the protocol's words, and the engine never plays a move
// from a position other than the one it was given.
#include "tests/e2e/protocol_engine.h"

namespace {

// Unlike the clock tests' start, no "isready" is sent. The lines before "uciok" are read into
// `seen` so that later reads begin after them.
void startUci(ProtocolEngine& engine) {
    skipBanner(engine);
    engine.send("uci");
    ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
}

// Waiting for "feature done=1" takes every feature line off the output, so the first line a test
// reads belongs to its own commands.
void startXboard(ProtocolEngine& engine) {
    skipBanner(engine);
    engine.send("xboard");
    engine.send("protover 2");
    ASSERT_TRUE(engine.untilPrefix("feature done=1").has_value());
}

// The lines up to the answer of a ping (xboard) or of isready (UCI).
std::vector<std::string> board(ProtocolEngine& engine) {
    // "board" prints eight rows. lines() waits up to five seconds for each, returns fewer rows if
    // one is late, and does not add them to `seen`.
    engine.send("board");
    return engine.lines(8);
}

// Rank 8 comes first. Upper case is White and a dot is an empty square. Comparing against this
// shows that the game is the start position plus e2e4, and nothing more.
const std::vector<std::string> boardAfterE4 = {"r n b q k b n r", "p p p p p p p p", ". . . . . . . .",
                                               ". . . . . . . .", ". . . . P . . .", ". . . . . . . .",
                                               "P P P P . P P P", "R N B Q K B N R"};

// Positions no game can reach, or that cannot be played from, each with the
// reason the UCI answer gives.
struct RefusedFen {
    // Sent as "position fen" in UCI and as "setboard" in xboard.
    const char* fen;
    // In UCI, this text follows "Illegal position: " on the info string line.
    const char* reason;
};
// Each position breaks one rule. For example, the last one gives only four ranks, so its board
// field covers 32 squares instead of 64.
const RefusedFen refusedFens[] = {
    {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "more than eight pawns of one colour"},
    {"QQQQQQQQ/QRRRRRRR/8/8/8/8/7P/K6k w - - 0 1", "more than sixteen men of one colour"},
    {"QQQQQQQQ/QQQQQQQQ/pppppppp/8/8/7k/2K5/r7 w - - 0 1", "more pieces of one kind than promotions give"},
    {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "the side not to move is in check"},
    {"8/8/8/8/8/8/8/4K3 w - - 0 1", "not one king of each colour"},
    {"4k3/8/8/8 w - - 0 1", "the board field does not fill 64 squares"},
};

// ------------------------------------------------- refused positions (4, 5)

TEST(RefusedPosition, UciSaysWhyAndAnswersGoWithTheNullMove) {
    // A fresh engine for each position, so a refusal cannot carry over from the previous case.
    for (const RefusedFen& r : refusedFens) {
        SCOPED_TRACE(r.fen);
        ProtocolEngine engine;
        startUci(engine);
        // The move list after a refused position is not played and draws no word of its own: the
        // only line before "readyok" is the reason.
        engine.send(std::string("position fen ") + r.fen + " moves e1e2");
        engine.send("isready");
        const std::string said = std::string("info string Illegal position: ") + r.reason;
        EXPECT_EQ(linesBefore(engine, "readyok"), std::vector<std::string>{said});
        // Each "go" repeats the reason and is answered with the null move at once. This holds even
        // for "go infinite", which would otherwise wait for "stop".
        engine.send("go movetime 200");
        EXPECT_EQ(engine.lines(2), (std::vector<std::string>{said, "bestmove 0000"}));
        engine.send("go infinite");
        EXPECT_EQ(engine.lines(2), (std::vector<std::string>{said, "bestmove 0000"}));
        // A position that can be set up is searched again.
        engine.send("position startpos");
        engine.send("go depth 2");
        auto best = engine.untilPrefix("bestmove ");
        ASSERT_TRUE(best.has_value());
        EXPECT_NE(*best, "bestmove 0000");
    }
}

TEST(RefusedPosition, XboardTellsTheUserAndNeitherMovesNorTakesMoves) {
    for (const RefusedFen& r : refusedFens) {
        SCOPED_TRACE(r.fen);
        ProtocolEngine engine;
        startXboard(engine);
        engine.send("new");
        engine.send("force");
        // If a "go" were accepted, one second per move would keep its search short. It also bounds
        // the search on the legal position set further down.
        engine.send("st 1");
        engine.send(std::string("setboard ") + r.fen);
        // A move and a "go" sent after the refused position are each answered with an error.
        // "ping" comes last because its "pong" arrives only after every earlier line has been
        // answered.
        engine.send("e2e4");
        engine.send("go");
        engine.send("ping 1");
        EXPECT_EQ(linesBefore(engine, "pong 1"), (std::vector<std::string>{"tellusererror Illegal position",
                                                                          "Illegal move: e2e4",
                                                                          "Error (illegal position): go"}));
        // A legal position with White to move. The engine is in force mode, so "go" makes it play
        // White from here.
        engine.send("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
        engine.send("go");
        auto move = engine.untilPrefix("move ");
        EXPECT_TRUE(move.has_value());
    }
}

// ---------------------------------------------------- malformed moves (6)

TEST(MalformedMoves, XboardAnswersIllegalMoveAndKeepsThePosition) {
    ProtocolEngine engine;
    startXboard(engine);
    engine.send("new");
    engine.send("force");
    engine.send("e2e4");
    // None of these words is a legal move after e2e4, and each one is answered on its own. The
    // board check that follows shows that none of them moved a man.
    const char* words[] = {"i1a3", "a0a3", "e7e5q", "e7e5k", "h9h8", "e7e8"};
    for (const char* word : words) engine.send(word);
    engine.send("ping 1");
    std::vector<std::string> expected;
    for (const char* word : words) expected.push_back(std::string("Illegal move: ") + word);
    EXPECT_EQ(linesBefore(engine, "pong 1"), expected);
    EXPECT_EQ(board(engine), boardAfterE4);

    // A promotion names a knight, bishop, rook or queen.
    engine.send("setboard 8/P6k/8/8/8/8/8/4K3 w - -");
    for (const char* word : {"a7a8k", "a7a8p", "a7a8x"}) engine.send(word);
    engine.send("ping 2");
    EXPECT_EQ(linesBefore(engine, "pong 2"),
              (std::vector<std::string>{"Illegal move: a7a8k", "Illegal move: a7a8p", "Illegal move: a7a8x"}));
}

TEST(MalformedMoves, UciMoveListStopsAtTheFirstWordThatIsNoLegalMove) {
    // Each word sits between e2e4 and e7e5. The second e2e4 is illegal because Black is to move,
    // and "0000" is refused in a move list. Since the board equals the one after e2e4, the e7e5
    // behind the refused word was not played.
    for (const char* word : {"i1a3", "0000", "oxyz", "O", "e7e5q", "e2e4", "garbage", "e7e8k"}) {
        SCOPED_TRACE(word);
        ProtocolEngine engine;
        startUci(engine);
        engine.send(std::string("position startpos moves e2e4 ") + word + " e7e5");
        engine.send("isready");
        EXPECT_EQ(linesBefore(engine, "readyok"),
                  std::vector<std::string>{std::string("info string Illegal move: ") + word +
                                           " (the moves from it on are not played)"});
        EXPECT_EQ(board(engine), boardAfterE4);
    }
}

// -------------------------------------------------------- stale modes (7)

TEST(StaleModes, UciPositionEndsInfiniteAnalysis) {
    // Waiting for depth 3 ensures that the infinite search is running. The next "position" must
    // end it with a "bestmove" without any "stop" being sent.
    ProtocolEngine engine;
    startUci(engine);
    engine.send("position startpos");
    engine.send("go infinite");
    ASSERT_TRUE(engine.untilPrefix("info depth 3").has_value());
    engine.send("position startpos moves e2e4");
    ASSERT_TRUE(engine.untilPrefix("bestmove ").has_value());
    // No search starts by itself, and the next "go" is obeyed.
    engine.send("isready");
    // The empty list before "readyok" and a quiet 300 ms show that the new position did not start
    // a search of its own.
    EXPECT_EQ(linesBefore(engine, "readyok"), std::vector<std::string>{});
    EXPECT_TRUE(engine.readFor(300).empty());
    engine.send("go movetime 300");
    EXPECT_TRUE(engine.untilPrefix("bestmove ", 5000).has_value());
    engine.send("isready");
    EXPECT_EQ(engine.untilPrefix("readyok").value_or(""), "readyok");
}

TEST(StaleModes, XboardExitOutsideAnalysisKeepsTheLimits) {
    // With the depth limit kept, the engine searches to depth 3 and no further.
    for (const char* leave : {"exit", "analyze\nexit\nanalyze\nexit"}) {
        SCOPED_TRACE(leave);
        ProtocolEngine engine;
        startXboard(engine);
        engine.send("new");
        engine.send("post");
        engine.send("force");
        engine.send("sd 3");
        engine.send(leave);
        engine.send("ping 1");
        ASSERT_TRUE(engine.untilPrefix("pong 1").has_value());
        engine.send("go");
        // Every line up to and including the move is collected, so the second-to-last line is the
        // final thinking line that "post" makes the engine print.
        std::vector<std::string> thinking;
        auto move = engine.until([&](const std::string& l) {
            thinking.push_back(l);
            return l.rfind("move ", 0) == 0;
        });
        ASSERT_TRUE(move.has_value());
        ASSERT_GE(thinking.size(), 2u);
        // A thinking line starting with " 3 " is taken as depth 3, the deepest the search reached.
        EXPECT_EQ(thinking[thinking.size() - 2].substr(0, 3), " 3 ");
    }
}

// ------------------------------------------------------------ line ends (8)

TEST(LineEnds, AllThreeConventionsAndOverlongLinesAreAnswered) {
    ProtocolEngine engine;
    skipBanner(engine);
    // Before a protocol the engine speaks xboard.
    engine.send(std::string(5000, 'x'));
    engine.send("board");
    EXPECT_EQ(engine.line(), "Error (line too long, more than 4094 characters): xxxxxxxxxxxxxxxxxxxxxxx...");
    EXPECT_EQ(engine.lines(8).size(), 8u);
    // A lone carriage return ends a line. The next sendRaw mixes CR, CR LF and LF, and exactly
    // three "readyok" lines show that CR LF counts as one line end, not two.
    engine.sendRaw("uci\r");
    ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
    engine.sendRaw("isready\risready\r\nisready\n");
    EXPECT_EQ(engine.lines(3), (std::vector<std::string>{"readyok", "readyok", "readyok"}));
    // Once UCI is chosen, an overlong line is reported as an info string, and the next command is
    // still answered.
    engine.send("position fen " + std::string(5000, 'p'));
    engine.sendRaw("isready\r");
    EXPECT_EQ(engine.lines(2), (std::vector<std::string>{
                                   "info string input line longer than 4094 characters ignored: position fen pppppppppp...",
                                   "readyok"}));
}

// ------------------------------------------------------------ lost lines

// A line longer than the input buffer is dropped with a word. One that
// would have set the position leaves the game without one until the next
// position: "go" is refused rather than answered for the position before.
TEST(LostLines, UciPositionTooLongIsRefusedUntilTheNextPosition) {
    // Knight moves out and back restore the start position every four plies. The list therefore
    // stays legal at any length past 5000 characters.
    std::string moves = "position startpos moves";
    while (moves.size() < 5000) moves += " g1f3 g8f6 f3g1 f6g8";
    const std::string lostLines[] = {moves, "position fen " + std::string(5000, 'p')};
    const std::string refused = "info string Illegal position: the position line is longer than 4094 characters";
    for (const std::string& lost : lostLines) {
        SCOPED_TRACE(lost.substr(0, 30));
        // The first 23 characters are exactly "position startpos moves" (8+1+8+1+5) or "position
        // fen pppppppppp" (8+1+3+1+10).
        const std::string report =
            "info string input line longer than 4094 characters ignored: " + lost.substr(0, 23) + "...";
        ProtocolEngine engine;
        startUci(engine);
        // A position is set before the lost line. The refused "go" shows that the engine does not
        // fall back to that game after e2e4.
        engine.send("position startpos moves e2e4");
        engine.send(lost);
        engine.send("isready");
        EXPECT_EQ(linesBefore(engine, "readyok"), std::vector<std::string>{report});
        engine.send("go depth 2");
        EXPECT_EQ(engine.lines(2), (std::vector<std::string>{refused, "bestmove 0000"}));

        // Lost while a search runs: that search is answered, the next refused.
        engine.send("position startpos moves e2e4");
        engine.send("go infinite");
        ASSERT_TRUE(engine.untilPrefix("info depth 2").has_value());
        engine.send(lost);
        ASSERT_TRUE(engine.untilPrefix(report).has_value());
        auto answer = engine.untilPrefix("bestmove ");
        ASSERT_TRUE(answer.has_value());
        EXPECT_NE(*answer, "bestmove 0000");
        engine.send("go depth 2");
        EXPECT_EQ(engine.lines(2), (std::vector<std::string>{refused, "bestmove 0000"}));

        // The same game as before the lost line is set up afresh and searched.
        engine.send("position startpos moves e2e4");
        EXPECT_EQ(board(engine), boardAfterE4);
        engine.send("go depth 2");
        answer = engine.untilPrefix("bestmove ");
        ASSERT_TRUE(answer.has_value());
        EXPECT_NE(*answer, "bestmove 0000");
    }
}

// Only the lines that would have changed the game should leave it without a position. A lost
// "nopost" leaves the game after e2e4 as it was.
TEST(LostLines, XboardLineThatWouldHaveChangedThePositionLeavesNone) {
    struct Case {
        const char* start;  // the lost line's first words
        bool changesPosition;
    } cases[] = {
        {"setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", true},
        {"new", true},
        {"undo", true},
        {"remove", true},
        {"e7e5", true},
        {"nopost", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // 5000 spaces push the line past 4094 characters while keeping its first words intact. For
        // "new", the report shows "new" followed by 20 spaces.
        const std::string lost = std::string(c.start) + std::string(5000, ' ') + "x";
        const std::string report =
            "Error (line too long, more than 4094 characters): " + lost.substr(0, 23) + "...";
        ProtocolEngine engine;
        startXboard(engine);
        engine.send("new");
        engine.send("force");
        engine.send("sd 2");
        engine.send("e2e4");
        engine.send(lost);
        // d7d5 is legal after e2e4, so it is refused only when the lost line has cleared the
        // position.
        engine.send("d7d5");
        engine.send("ping 1");
        std::vector<std::string> expected = {report};
        if (c.changesPosition) expected.push_back("Illegal move: d7d5");
        EXPECT_EQ(linesBefore(engine, "pong 1"), expected);
        engine.send("go");
        // The first "go" is refused. "new" then sets a position again, and the next "go" is
        // answered with a move.
        if (c.changesPosition) {
            EXPECT_EQ(engine.line(), "Error (illegal position): go");
            engine.send("new");
            engine.send("go");
        }
        // In the "nopost" case, "go" searches the game after e2e4 to depth 2.
        EXPECT_TRUE(engine.untilPrefix("move ").has_value());
    }
}

// ---------------------------------------------------- unknown commands (10)

TEST(UnknownCommands, XboardAnswersAnErrorNamingTheCommand) {
    // For "foo bar" the error names only the first word. "usermove" and "white" get the same
    // answer as nonsense. The feature replies, "random" and "?" (sent with no search running) must
    // add no line before "pong 1".
    ProtocolEngine engine;
    startXboard(engine);
    const char* words[] = {"nonsense", "usermove", "e2", "white", "foo bar"};
    for (const char* word : words) engine.send(word);
    // Replies to the features and "random" stay silent.
    for (const char* silent : {"accepted ping", "rejected san", "random", "?"}) engine.send(silent);
    engine.send("ping 1");
    EXPECT_EQ(linesBefore(engine, "pong 1"),
              (std::vector<std::string>{"Error (unknown command): nonsense", "Error (unknown command): usermove",
                                        "Error (unknown command): e2", "Error (unknown command): white",
                                        "Error (unknown command): foo"}));
}

}  // namespace
