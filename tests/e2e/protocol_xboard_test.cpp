// SPDX-License-Identifier: GPL-3.0-or-later
// The xboard protocol, end to end: the real program over pipes.
#include <fstream>

#include "tests/e2e/memory_report.h"
#include "tests/e2e/protocol_engine.h"

namespace {

// The report and the notes on the files in use: none in a scratch folder.
const std::vector<std::string> memoryReport(const char* status) {
    // Builds the xboard form of the report with the same values that shell_test passes for a
    // single-threaded run without zarn.cfg. The status is passed through unchanged, so the
    // start-up check can only be given the status it expects.
    std::vector<std::string> lines = memoryReportLines(ReportProtocol::Xboard, 65600, 1280, 0, status, 1);
    // The two notes come after the report, in this order, because startXboard compares the lines
    // by position.
    lines.push_back("# configuration: no zarn.cfg found, defaults in use");
    lines.push_back("# opening book: no ZarnBook.bin found");
    return lines;
}

// These are the lines the handler prints in answer to "protover 2", after the report. The last
// one, "feature done=1", closes the exchange that "feature done=0" opens.
const std::vector<std::string> featureLines = {
    "feature ping=1 setboard=1 san=0 time=1 draw=0",
    "feature sigint=0 sigterm=0 reuse=1 analyze=1",
    "feature myname=\"Zarn 3.1\" name=1",
    "feature playother=1 colors=0",
    "feature variants=\"normal,fischerandom\"",
    "feature memory=1 smp=1",
    "feature option=\"BookFile -file \"",
    "feature option=\"BestBookMove -check 0\"",
    "feature done=1",
};

// Starts xboard mode and reads the whole start-up answer.
void startXboard(ProtocolEngine& engine) {
    skipBanner(engine);
    engine.send("xboard");
    engine.send("protover 2");
    // Exactly as many lines are read as expected, so later reads in each test start just after
    // "feature done=1".
    std::vector<std::string> expected = {"feature done=0"};
    for (const auto& l : memoryReport("Not found")) expected.push_back(l);
    for (const auto& l : featureLines) expected.push_back(l);
    EXPECT_EQ(engine.lines(int(expected.size())), expected);
}

// The board as "board" prints it, rank 8 first.
std::vector<std::string> board(ProtocolEngine& engine) {
    // Exactly eight lines are read, so the tests rely on "board" printing nothing besides the
    // ranks.
    engine.send("board");
    return engine.lines(8);
}

TEST(XboardProtocol, StartUpAnnouncesMemoryAndFeatures) {
    ProtocolEngine engine;
    startXboard(engine);
    engine.send("quit");
    EXPECT_EQ(engine.exitCode(), 0);
    // No further line follows the exit.
    EXPECT_FALSE(engine.line(200).has_value());
}

TEST(XboardProtocol, PingIsAnsweredInOrder) {
    ProtocolEngine engine;
    startXboard(engine);
    engine.send("ping 1");
    engine.send("new");
    engine.send("ping 2");
    engine.send("ping");
    // A "ping" without a number is still answered, as "pong " with a trailing blank. The "new"
    // between the pings adds no output of its own.
    EXPECT_EQ(engine.lines(3), (std::vector<std::string>{"pong 1", "pong 2", "pong "}));
}

TEST(XboardProtocol, CommandsWithoutAnAnswerStaySilent) {
    ProtocolEngine engine;
    startXboard(engine);
    // No book is open, so "bk" lists nothing; "hint" has no move to offer.
    for (const char* line : {"new", "force", "bk", "bk more", "hint", "draw", "computer", "name someone", "hard",
                              "easy", "post", "nopost", "time 1000", "otim 1000", "sd 4", "st 2", ".", "result 1-0",
                              "accepted ping", "ping 5"})
        engine.send(line);
    // Pings are answered in order, so getting "pong 5" as the very next line shows that none of
    // the earlier commands printed anything.
    EXPECT_EQ(engine.line(), "pong 5");
}

TEST(XboardProtocol, LevelWithTooFewWordsIsAnError) {
    ProtocolEngine engine;
    startXboard(engine);
    // Only this first level command draws the error. The third is also accepted, even with a
    // fractional increment.
    engine.send("level 40 5");
    engine.send("level 40 0:30 0");  // accepted silently
    engine.send("level 0 2 0.5");
    engine.send("ping 3");
    EXPECT_EQ(engine.lines(2), (std::vector<std::string>{
                                   "ERROR (wrong number of parameters): level <nmoves> <min> <inc>", "pong 3"}));
}

TEST(XboardProtocol, MovesInForceModeIllegalMovesAndTakeBacks) {
    ProtocolEngine engine;
    startXboard(engine);
    // The second e2e4 is refused because the pawn has already moved, and play goes on from the
    // unchanged position. "nonsense" is reported as an unknown command, not as an illegal move.
    for (const char* line : {"new", "force", "e2e4", "e2e4", "e7e5", "g1f3", "nonsense", "b8c6"}) engine.send(line);
    engine.send("ping 1");
    EXPECT_EQ(engine.lines(3), (std::vector<std::string>{"Illegal move: e2e4", "Error (unknown command): nonsense",
                                                         "pong 1"}));
    // After e4 e5 Nf3 Nc6.
    EXPECT_EQ(board(engine), (std::vector<std::string>{
                                 "r . b q k b n r", "p p p p . p p p", ". . n . . . . .", ". . . . p . . .",
                                 ". . . . P . . .", ". . . . . N . .", "P P P P . P P P", "R N B Q K B . R"}));
    // "remove" takes back two half-moves and "undo" takes back one. Three of the four moves are
    // gone, leaving only e2e4, as the board below shows.
    engine.send("remove");
    engine.send("undo");
    EXPECT_EQ(board(engine), (std::vector<std::string>{
                                 "r n b q k b n r", "p p p p p p p p", ". . . . . . . .", ". . . . . . . .",
                                 ". . . . P . . .", ". . . . . . . .", "P P P P . P P P", "R N B Q K B N R"}));
}

TEST(XboardProtocol, SetboardAndMateInForceMode) {
    ProtocolEngine engine;
    startXboard(engine);
    engine.send("force");
    // The queen on f8 checks the h8 king along the rank and covers g8, while the g6 king covers g7
    // and h7. So the move is mate.
    engine.send("setboard 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1");
    engine.send("f1f8");
    EXPECT_EQ(engine.line(), "1-0 {White wins}");
    // A FEN without the move counters is accepted. After g6f7 Black's king on h8 is not in check,
    // yet g8, g7 and h7 are all covered by the queen, so there is no legal move.
    engine.send("setboard 7k/8/6Q1/8/8/8/8/6K1 w - -");
    engine.send("g6f7");
    EXPECT_EQ(engine.line(), "1/2-1/2 {Stalemate}");
}

TEST(XboardProtocol, RepetitionIsClaimedOnTheThirdOccurrence) {
    ProtocolEngine engine;
    startXboard(engine);
    engine.send("force");
    // The start position occurs first at the beginning and again after each round of four
    // half-moves. Its third occurrence comes at the end of the second round, and that is the first
    // line read.
    for (int i = 0; i < 2; ++i)
        for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) engine.send(m);
    EXPECT_EQ(engine.line(), "1/2-1/2 {Draw by repetition}");
}

TEST(XboardProtocol, TheFiftyMoveRuleIsClaimedInForceMode) {
    // Four pawn moves, then 100 quiet piece moves without a capture, a check
    // or a repeated position.
    const char* moves =
        "e2e4 e7e5 d2d4 d7d5 f1a6 f8a3 d1f3 e8d7 c1e3 a3f8 e3c1 g8e7 f3b3 h8g8 b3a3 d7e8 "
        "g1e2 g8h8 a3e3 b8d7 c1d2 a8b8 e3a3 d7b6 d2g5 e7g8 e2f4 f8e7 a6c4 e8f8 g5f6 b8a8 "
        "c4f1 a8b8 e1d1 c8d7 f1b5 b6a4 h1f1 d7c8 f6g5 c8e6 a3g3 e6h3 g5f6 b8c8 f6g5 c8a8 "
        "g3e3 g8f6 b5a6 f6g4 f4e2 a4b6 e3d3 e7f6 f1h1 f6e7 g5h4 b6c8 d1c1 g4f6 d3c4 a8b8 "
        "a6b5 f6e8 b5d7 f8g8 c4b3 c8b6 h1e1 e8d6 d7c8 h3d7 b3d3 d7f5 h4g5 d6c4 c1d1 b8a8 "
        "g5h4 e7g5 d3f3 d8f8 c8d7 c4d2 e1f1 f8b8 f3h5 g5f6 d7c6 f5e6 e2c1 b8f8 c6e8 f6e7 "
        "h5e2 e6f5 b1a3 b6c8 h4g5 f5e6 e2d3 c8d6";
    ProtocolEngine engine;
    startXboard(engine);
    engine.send("force");
    std::string all(moves);
    // Splits at single blanks and sends each word. The last word has no blank after it, so npos is
    // mapped to the end of the string, and start then passes the size, which ends the loop.
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find(' ', start);
        if (end == std::string::npos) end = all.size();
        engine.send(all.substr(start, end - start));
        start = end + 1;
    }
    // The string holds 104 words, 16 per full line plus 8 on the last. The claim is the first line
    // printed.
    EXPECT_EQ(engine.line(), "1/2-1/2 {Draw by fifty move rule}");
}

TEST(XboardProtocol, CommandsBeforeAProtocolAreRefused) {
    ProtocolEngine engine;
    skipBanner(engine);
    engine.send("new");
    EXPECT_EQ(engine.line(), "Enter the protocol first (xboard or uci)");
    // "quit" is recognised regardless of letter case, even before a protocol is chosen.
    engine.send("QuIt");
    EXPECT_EQ(engine.exitCode(), 0);
}

TEST(XboardProtocol, EndOfInputEndsTheProgram) {
    ProtocolEngine engine;
    startXboard(engine);
    engine.send("force");
    engine.send("e2e4");
    // Closing the input without sending "quit" still ends the program, with code 0.
    engine.closeInput();
    EXPECT_EQ(engine.exitCode(), 0);
}

TEST(XboardProtocol, InputRedirectedFromAFile) {
    std::string path = "/tmp/zarn-e2e-xboard-input.txt";
    {
        std::ofstream file(path);
        file << "xboard\nforce\ne2e4\ne2e5\nping 9\nboard\n";  // no quit: the file's end ends the program
    }
    // The program reads its standard input from the file instead of the pipe.
    ProtocolEngine engine(ZARN_ENGINE, path);
    skipBanner(engine);
    auto lines = engine.drain(2000);
    // The file is removed before the ASSERT, which would otherwise return early and leave it
    // behind.
    std::remove(path.c_str());
    ASSERT_GE(lines.size(), 18u);
    // Only the last ten lines are compared, because the start-up answer comes first. "e2e5" is
    // illegal after e2e4, and the board shows only e4 played.
    std::vector<std::string> tail(lines.end() - 10, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Illegal move: e2e5", "pong 9", "r n b q k b n r", "p p p p p p p p",
                                              ". . . . . . . .", ". . . . . . . .", ". . . . P . . .",
                                              ". . . . . . . .", "P P P P . P P P", "R N B Q K B N R"}));
    EXPECT_EQ(engine.exitCode(), 0);
}

}  // namespace
