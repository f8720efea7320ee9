// SPDX-License-Identifier: GPL-3.0-or-later
// Thinking, end to end: the real program searches and answers over pipes.
// Searches are kept to fixed depths or short times; every wait has a limit
// well above what the answer needs on a busy machine.
#include <cstring>
#include <fstream>
#include <regex>
#include <vector>

#include "tests/e2e/protocol_engine.h"

namespace {

// rfind with a start of 0 can only match at index 0, so this is a prefix test; an empty prefix
// always matches.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool isXboardMove(const std::string& s) {
    // regex_match needs the whole line to fit: optional piece letter, optional file and rank,
    // optional x, the target square, an optional promotion, or castling, then an optional + or #.
    // "move Qf8+" fits, and so does "move e2e4", with e2 taken as the optional file and rank.
    static const std::regex move(R"(move ([KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](=[QRBN])?|O-O(-O)?)[+#]?)");
    return std::regex_match(s, move);
}

bool isBestMove(const std::string& s) {
    // Only coordinate moves with a lowercase promotion letter fit, optionally followed by one
    // ponder move; "bestmove 0000" does not fit.
    static const std::regex best(R"(bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?)");
    return std::regex_match(s, best);
}

// An ASSERT failure inside this void helper returns only from the helper, so the calling test goes
// on and its own later checks fail instead.
void startXboard(ProtocolEngine& engine) {
    skipBanner(engine);
    engine.send("xboard");
    engine.send("protover 2");
    // After "protover 2" the feature lines end with "feature done=1", so waiting for it keeps them
    // out of what the test reads next.
    ASSERT_TRUE(engine.untilPrefix("feature done=1").has_value());
}

void startUci(ProtocolEngine& engine) {
    skipBanner(engine);
    engine.send("uci");
    ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
}

std::optional<std::string> xboardMove(ProtocolEngine& engine, int timeoutMs = 10000) {
    // Lines starting with "Illegal" also end the wait, so a refused move fails at once rather than
    // after the whole timeout.
    return engine.until([](const std::string& s) { return startsWith(s, "move ") || startsWith(s, "Illegal"); },
                        timeoutMs);
}

// ------------------------------------------------------------------ xboard

TEST(XboardPlay, AMoveIsAnsweredAndThoughtAbout) {
    ProtocolEngine engine;
    startXboard(engine);
    // After "new" the engine plays Black, so the move e2e4 starts its search; "post" turns the
    // thinking lines on, and "sd 3" caps the depth at 3.
    for (const char* line : {"new", "post", "sd 3", "e2e4"}) engine.send(line);
    auto move = xboardMove(engine);
    ASSERT_TRUE(move.has_value());
    EXPECT_TRUE(isXboardMove(*move)) << *move;
    // Thinking lines: depth, score, centiseconds, nodes, then the line in SAN.
    static const std::regex thinking(R"( ?\d+ +-?\d+ +\d+ \d+   \S.*)");
    int lines = 0;
    // Each bool from regex_match adds 0 or 1, so lines counts the thinking lines.
    for (const auto& s : engine.seen) lines += std::regex_match(s, thinking);
    EXPECT_GE(lines, 3);
    // The last entry of seen is the move line the wait stopped on, so the line just before it must
    // be a thinking line.
    EXPECT_TRUE(std::regex_match(engine.seen[engine.seen.size() - 2], thinking)) << engine.seen[engine.seen.size() - 2];
}

TEST(XboardPlay, TheEngineMatesAndClaimsTheWin) {
    ProtocolEngine engine;
    startXboard(engine);
    // With "force" the engine does not move on setboard; "go" then makes it search for White,
    // whose Qf8 mates the king on h8.
    for (const char* line : {"new", "force", "setboard 7k/8/6K1/8/8/8/8/5Q2 w - -", "sd 3", "go"}) engine.send(line);
    EXPECT_EQ(xboardMove(engine), "move Qf8+");
    // The result line must be the very next line after the move.
    EXPECT_EQ(engine.line(), "1-0 {Computer wins}");
}

TEST(XboardPlay, ChecksAreMarkedInTheThinkingLine) {
    ProtocolEngine engine;
    startXboard(engine);
    for (const char* line : {"new", "force", "post", "setboard 7k/8/6K1/8/8/8/8/5Q2 w - -", "sd 2", "go"})
        engine.send(line);
    ASSERT_TRUE(xboardMove(engine).has_value());
    bool marked = false;
    // The leading space makes the match a move inside a printed line; the + is the mark this test
    // looks for.
    for (const auto& s : engine.seen) marked = marked || s.find(" Qf8+") != std::string::npos;
    EXPECT_TRUE(marked);
}

TEST(XboardPlay, QuestionMarkMovesNow) {
    ProtocolEngine engine;
    startXboard(engine);
    // With "nopost" no thinking lines are printed, and "st 60" gives a minute a move, so the next
    // second should stay silent.
    for (const char* line : {"new", "nopost", "st 60", "e2e4"}) engine.send(line);
    EXPECT_FALSE(engine.line(1000).has_value());  // thinking for a minute
    engine.send("?");
    // Three seconds is far below the 60 given, so a move within it can only come from "?".
    auto move = xboardMove(engine, 3000);
    ASSERT_TRUE(move.has_value());
    EXPECT_TRUE(isXboardMove(*move));
}

TEST(XboardPlay, PingAbortsTheSearchAndGoStartsItAgain) {
    ProtocolEngine engine;
    startXboard(engine);
    for (const char* line : {"new", "nopost", "st 60", "e2e4"}) engine.send(line);
    EXPECT_FALSE(engine.line(500).has_value());
    engine.send("ping 4");
    // "pong 4" must come back long before the minute of search would have ended.
    EXPECT_EQ(engine.line(3000), "pong 4");
    EXPECT_FALSE(engine.line(500).has_value());  // no move after the abort
    // The restarted search gets one second, well inside the five-second wait below.
    engine.send("st 1");
    engine.send("go");
    EXPECT_TRUE(xboardMove(engine, 5000).has_value());
}

TEST(XboardPlay, PonderHitAndPonderMiss) {
    ProtocolEngine engine;
    startXboard(engine);
    // "hard" turns pondering on, so after its move the engine thinks on the reply it expects,
    // which "hint" then names.
    for (const char* line : {"new", "hard", "nopost", "st 1", "e2e4"}) engine.send(line);
    ASSERT_TRUE(xboardMove(engine).has_value());
    engine.send("hint");
    auto hint = engine.untilPrefix("Hint: ", 3000);
    ASSERT_TRUE(hint.has_value());
    // substr(6) strips the six characters of "Hint: ".
    const std::string expected = hint->substr(6);
    engine.send(expected);  // the move the engine ponders on: a ponder hit
    auto second = xboardMove(engine, 5000);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(isXboardMove(*second)) << *second;

    engine.send("hint");
    hint = engine.untilPrefix("Hint: ", 3000);
    ASSERT_TRUE(hint.has_value());
    // Another pawn move of White's: a ponder miss, taken back and answered.
    const std::string miss = hint->substr(6) == "a2a3" ? "h2h3" : "a2a3";
    engine.send(miss);
    auto third = xboardMove(engine, 5000);
    ASSERT_TRUE(third.has_value());
    EXPECT_TRUE(isXboardMove(*third)) << *third;
    engine.send("force");
    // The pong shows every earlier line has been read, so the scan for "Illegal" below sees all of
    // them.
    engine.send("ping 1");
    EXPECT_TRUE(engine.untilPrefix("pong 1").has_value());
    for (const auto& s : engine.seen) EXPECT_FALSE(startsWith(s, "Illegal")) << s;
}

TEST(XboardPlay, AnalysisAnswersTheStatusRequest) {
    ProtocolEngine engine;
    startXboard(engine);
    // Analysis starts from the start position with thinking on.
    for (const char* line : {"new", "force", "post", "analyze"}) engine.send(line);
    EXPECT_TRUE(engine.line(3000).has_value());  // thinking lines come
    engine.send(".");
    auto status = engine.untilPrefix("stat01: ", 3000);
    ASSERT_TRUE(status.has_value());
    // The 20 must equal the twenty legal moves of the start position; the last word is a
    // coordinate move.
    EXPECT_TRUE(std::regex_match(*status, std::regex(R"(stat01: \d+ \d+ \d+ \d+ 20 [a-h][1-8][a-h][1-8])")))
        << *status;
    engine.send("exit");
    engine.send("ping 2");
    // Waiting for pong shows "exit" was taken; the half second after it catches any stray move.
    EXPECT_TRUE(engine.untilPrefix("pong 2").has_value());
    engine.readFor(500);  // no move comes after leaving analysis
    for (const auto& s : engine.seen) EXPECT_FALSE(startsWith(s, "move")) << s;
}

TEST(XboardPlay, ALostGameIsResignedOnTheThirdBadMoveUnderMovesPerControl) {
    struct Case {
        const char* level;
        const char* third;  // the engine's answer to the second reply
    } cases[] = {{"level 40 5 0", "resign"}, {"level 0 5 0", "move"}};
    for (const Case& c : cases) {
        // Each case starts its own engine, with "RESIGN 1" as its configuration text.
        ProtocolEngine engine(ZARN_ENGINE, "", "RESIGN 1\n");
        startXboard(engine);
        // Black, two queens down; White has more than five seconds a move left.
        for (const char* line : {"new", "force", "nopost", c.level, "setboard 7k/8/8/8/8/8/Q7/QK6 b - -", "go"})
            engine.send(line);
        // Each reply is sent only after the engine's move before it, so the engine answers moves
        // in turn.
        for (const char* reply : {"a2a3", "a3a4"}) {
            auto move = xboardMove(engine, 20000);
            ASSERT_TRUE(move.has_value());
            EXPECT_TRUE(isXboardMove(*move)) << *move;
            engine.send(reply);
        }
        auto third = engine.until([](const std::string& s) { return s == "resign" || startsWith(s, "move"); }, 20000);
        ASSERT_TRUE(third.has_value()) << c.level;
        // Only the first strlen(c.third) characters are compared, so "move" stands for any move
        // line.
        EXPECT_EQ(third->substr(0, std::strlen(c.third)), c.third) << c.level;
    }
}

// --------------------------------------------------------------------- UCI

TEST(UciPlay, DepthSearchPrintsInfoLinesAndBestMove) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("position startpos moves e2e4");
    engine.send("go depth 3");
    auto best = engine.untilPrefix("bestmove", 10000);
    ASSERT_TRUE(best.has_value());
    EXPECT_TRUE(isBestMove(*best)) << *best;
    static const std::regex info(
        R"(info score cp -?\d+ depth \d+ seldepth \d+ time \d+ nodes \d+ nps \d+ tbhits 0 pv( [a-h][1-8][a-h][1-8][qrbn]?)+)");
    std::vector<std::string> depths;
    for (const auto& s : engine.seen) {
        // The "info depth" lines are collected here and checked below; the "info score" lines must
        // each fit the regex whole.
        if (startsWith(s, "info depth")) depths.push_back(s);
        if (startsWith(s, "info score")) {
            EXPECT_TRUE(std::regex_match(s, info)) << s;
        }
    }
    // Exactly one line per depth, in order, with seldepth equal to depth at these shallow depths.
    EXPECT_EQ(depths, (std::vector<std::string>{"info depth 1 seldepth 1", "info depth 2 seldepth 2",
                                                "info depth 3 seldepth 3"}));
}

TEST(UciPlay, MateIsScoredAndAnnounced) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("position fen 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1");
    engine.send("go depth 3");
    EXPECT_EQ(engine.untilPrefix("bestmove"), "bestmove f1f8");
    EXPECT_EQ(engine.line(), "1-0 {Computer wins}");
    bool mate = false;
    // The space after 1 keeps a mate in 10 or more from matching.
    for (const auto& s : engine.seen) mate = mate || s.find("score mate 1 ") != std::string::npos;
    EXPECT_TRUE(mate);
}

TEST(UciPlay, MateInTheGivenPositionEndsWithNoMove) {
    ProtocolEngine engine;
    startUci(engine);
    // Setting up a mated position is enough to print the result, before any "go".
    engine.send("position startpos moves f2f3 e7e5 g2g4 d8h4");
    EXPECT_EQ(engine.line(), "0-1 {Black wins}");
    engine.send("go depth 2");
    EXPECT_EQ(engine.line(), "ERROR (no legal moves): think");
    // The error line comes first, then the null move as the answer.
    EXPECT_EQ(engine.line(), "bestmove 0000");
}

TEST(UciPlay, StopEndsAnInfiniteSearchAndIsReadyIsAnsweredDuringIt) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("position startpos");
    engine.send("go infinite");
    // The pause lets the search start before "isready" is sent.
    engine.readFor(300);
    engine.send("isready");
    EXPECT_TRUE(engine.untilPrefix("readyok", 2000).has_value());
    // Past a second of search the current root move is reported too; a
    // loaded machine may take longer to get there.
    EXPECT_TRUE(engine.untilPrefix("info currmove", 20000).has_value());
    engine.send("stop");
    auto best = engine.untilPrefix("bestmove", 3000);
    ASSERT_TRUE(best.has_value());
    EXPECT_TRUE(isBestMove(*best)) << *best;
    bool currentMove = false;
    static const std::regex currmove(R"(info currmove [a-h][1-8][a-h][1-8] currmovenumber \d+ nodes \d+)");
    for (const auto& s : engine.seen) currentMove = currentMove || std::regex_match(s, currmove);
    EXPECT_TRUE(currentMove);
}

TEST(UciPlay, CommandsThatWouldPullTheTablesAwayWaitForAnIdleEngine) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("position startpos");
    engine.send("go infinite");
    engine.readFor(500);
    // Clearing seen leaves only the answers to the commands below to check.
    engine.seen.clear();
    for (const char* line : {"si", "uci", "xboard", "isready"}) engine.send(line);
    EXPECT_TRUE(engine.untilPrefix("readyok", 3000).has_value());
    for (const auto& s : engine.seen) {
        // While the search runs, none of these commands may print a position report or a memory
        // report.
        EXPECT_FALSE(startsWith(s, "Position ")) << s;
        EXPECT_EQ(s.find("Memory Usage"), std::string::npos) << s;
    }
    engine.send("stop");
    EXPECT_TRUE(engine.untilPrefix("bestmove", 3000).has_value());
    engine.send("quit");
    // After "stop" and "quit" the program must still exit with status 0.
    EXPECT_EQ(engine.exitCode(3000), 0);
}

TEST(UciPlay, MovetimeIsKept) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("position startpos");
    // The clock starts before "go" is sent, so the time measured includes the pipe both ways.
    const auto start = std::chrono::steady_clock::now();
    engine.send("go movetime 500");
    auto best = engine.untilPrefix("bestmove", 5000);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(best.has_value());
    // Two seconds leaves one and a half seconds of slack over the 500 ms asked for.
    EXPECT_LT(ms.count(), 2000);
}

TEST(UciPlay, MultiPvPrintsOneLinePerVariation) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("setoption name MultiPV value 3");
    engine.send("position startpos");
    engine.send("go depth 4");
    ASSERT_TRUE(engine.untilPrefix("bestmove").has_value());
    std::vector<std::string> last;
    for (const auto& s : engine.seen)
        if (startsWith(s, "info multipv")) last.push_back(s.substr(0, 14));
    ASSERT_GE(last.size(), 3u);
    // The last three multipv lines must be numbered 1, 2, 3 in order, one per variation.
    EXPECT_EQ(std::vector<std::string>(last.end() - 3, last.end()),
              (std::vector<std::string>{"info multipv 1", "info multipv 2", "info multipv 3"}));
}

TEST(UciPlay, PonderHitAndPonderMiss) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("setoption name Ponder value true");
    engine.send("position startpos moves e2e4");
    engine.send("go wtime 2000 btime 2000");
    auto best = engine.untilPrefix("bestmove");
    ASSERT_TRUE(best.has_value());
    // If the line has no ponder move, r stays empty and the size check below fails with the line
    // shown.
    const std::smatch m = [&] {
        std::smatch r;
        std::regex_match(*best, r, std::regex(R"(bestmove (\S+) ponder (\S+))"));
        return r;
    }();
    ASSERT_EQ(m.size(), 3u) << *best;
    // The position after the engine's move and the reply it ponders on, so "go ponder" searches
    // from there.
    const std::string moves = "position startpos moves e2e4 " + m[1].str() + " " + m[2].str();
    engine.send(moves);
    engine.send("go ponder wtime 2000 btime 2000");
    EXPECT_FALSE(engine.untilPrefix("bestmove", 500).has_value());  // pondering until told
    engine.send("ponderhit");
    best = engine.untilPrefix("bestmove", 5000);
    ASSERT_TRUE(best.has_value());
    EXPECT_TRUE(isBestMove(*best)) << *best;

    // A miss: the front end stops the ponder search and sends the real move.
    engine.send(moves + " a7a6 a2a3");
    engine.send("go ponder wtime 2000 btime 2000");
    engine.readFor(300);
    // "stop" ends the ponder search, and the bestmove it gives is thrown away.
    engine.send("stop");
    EXPECT_TRUE(engine.untilPrefix("bestmove", 3000).has_value());
    engine.send(moves + " a7a6 h2h3");
    engine.send("go wtime 2000 btime 2000");
    best = engine.untilPrefix("bestmove", 5000);
    ASSERT_TRUE(best.has_value());
    EXPECT_TRUE(isBestMove(*best)) << *best;
}

// "quit" or the end of input in the middle of a search ends the program at
// once, in both protocols; UCI still answers the search with its best move.
TEST(Play, QuitAndEndOfInputInTheMiddleOfASearch) {
    struct Case {
        const char* what;
        bool uci;
        bool closeInput;  // else "quit"
        std::vector<const char*> lines;
        int searchMs;
        const char* answer;  // the line that must come before the end, or nullptr
    };
    const Case cases[] = {
        {"xboard quit", false, false, {"new", "st 60", "e2e4"}, 500, nullptr},
        {"xboard end of input", false, true, {"new", "st 60", "e2e4"}, 500, nullptr},
        {"uci quit", true, false, {"position startpos", "go infinite"}, 300, "bestmove"},
        {"uci end of input", true, true, {"position startpos", "go infinite"}, 300, "bestmove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProtocolEngine engine;
        if (c.uci)
            startUci(engine);
        else
            startXboard(engine);
        for (const char* line : c.lines) engine.send(line);
        // The wait gives the search time to get going before the input ends.
        engine.readFor(c.searchMs);
        if (c.closeInput)
            engine.closeInput();
        else
            engine.send("quit");
        // Only UCI must print its best move before exiting.
        if (c.answer) {
            EXPECT_TRUE(engine.untilPrefix(c.answer, 3000).has_value());
        }
        EXPECT_EQ(engine.exitCode(3000), 0);
    }
}

TEST(UciPlay, InputRedirectedFromAFileIsPlayedToTheEnd) {
    // A search with a limit finishes; one that only a command could end is
    // ended by the end of the file.
    for (const char* go : {"go depth 3", "go infinite"}) {
        // One fixed file is written and removed again on each pass of the loop.
        std::string path = "/tmp/zarn-e2e-uci-input.txt";
        {
            std::ofstream file(path);
            // The stream closes at the end of this block, so the whole file is written before the
            // engine starts.
            file << "uci\nposition startpos moves e2e4\nisready\n" << go << "\n";
        }
        // The second argument makes this file the engine's input.
        ProtocolEngine engine(ZARN_ENGINE, path);
        EXPECT_TRUE(engine.untilPrefix("readyok", 5000).has_value()) << go;
        auto best = engine.untilPrefix("bestmove", 10000);
        ASSERT_TRUE(best.has_value()) << go;
        EXPECT_TRUE(isBestMove(*best)) << *best;
        // Once the file is read to its end, the engine must exit with status 0 even after "go
        // infinite".
        EXPECT_EQ(engine.exitCode(3000), 0) << go;
        std::remove(path.c_str());
    }
}

}  // namespace
