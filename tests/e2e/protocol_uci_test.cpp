// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI protocol, end to end: the real program over pipes.
#include "tests/e2e/memory_report.h"
#include "tests/e2e/protocol_engine.h"

#include <algorithm>
#include <sstream>

namespace {

const std::vector<std::string> optionLines31 = {
    "option name Hash type spin default 64 min 1 max 1024",
    "option name NalimovPath type string default ",
    "option name NalimovCache type spin default 1 min 1 max 128",
    "option name Ponder type check default false",
    "option name OwnBook type check default true",
    "option name MultiPV type spin default 1 min 1 max 5",
    "option name UCI_Opponent type string",
    "option name PreserveHash type check default false",
    "option name Clear Hash type button",
    "option name EnableBookLearning type check default false",
    "option name CanResign type check default false",
    "option name MaxThreads type spin default 1 min 1 max 8",
    "option name PruningLevel type spin default 0 min -1000 max 100",
    "option name PruningType type combo default Smart var Normal var Smart",
    "option name DrawContemptScore type spin default 0 min -100 max 100",
    "option name MinEgtbDepth type spin default 3 min 2 max 100",
    "option name MaterialImportance type spin default 0 min -100 max 100",
    "option name Minor_vs_Pawns_Score type spin default 0 min -100 max 100",
    "option name Rook_vs_Pawns_Score type spin default 0 min -100 max 100",
    "option name Rook_vs_Minor_Score type spin default 0 min -30 max 30",
    "option name TwoMinors_vs_Rook_Score type spin default 0 min -100 max 100",
    "option name ThreeMinors_vs_Queen_Score type spin default 0 min -100 max 100",
    "option name TwoRooks_vs_Queen_Score type spin default 0 min -60 max 60",
    "option name UCI_Chess960 type check default false",
    "option name BookFile type string default ",
    "option name BestBookMove type check default false",
    "option name UCI_ShowWDL type check default false",
};

std::vector<std::string> uciAnswer(const char* name, const std::vector<std::string>& options,
                                   int hashKb = 65600) {
    std::vector<std::string> out = memoryReportLines(ReportProtocol::Uci, hashKb, 1280, 0, "Not set yet by UCI", 1);
    for (const char* line : {"info string configuration: no zarn.cfg found, defaults in use",
                             "info string opening book: no ZarnBook.bin found", "id author Orvel"})
        out.push_back(line);
    out.insert(out.end() - 1, std::string("id name ") + name);
    for (const auto& l : options) out.push_back(l);
    out.push_back("uciok");
    return out;
}

void startUci(ProtocolEngine& engine) {
    skipBanner(engine);
    engine.send("uci");
    auto expected = uciAnswer("Zarn 3.1", optionLines31);
    EXPECT_EQ(engine.lines(int(expected.size())), expected);
}

std::vector<std::string> board(ProtocolEngine& engine) {
    engine.send("board");
    return engine.lines(8);
}

// The result of a game and the engine's "no legal move" reach the front end
// before the answer to its next command.
TEST(UciProtocol, ResultLinesComeBeforeTheNextAnswer) {
    struct Case {
        std::vector<std::string> sent;
        std::vector<std::string> expected;  // the last lines before "readyok"
    };
    const Case cases[] = {
        {{"position startpos moves f2f3 e7e5 g2g4 d8h4"}, {"0-1 {Black wins}"}},
        {{"position startpos moves e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7"}, {"1-0 {White wins}"}},
        // a position without moves is set up without a verdict; "go" finds none
        {{"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3"},
         {"ERROR (no legal moves): think", "bestmove 0000", "1/2-1/2 {Stalemate}"}},
        {{"position fen 7k/8/5KQ1/8/8/8/8/8 w - - 0 1", "go depth 3"}, {"bestmove g6g7", "1-0 {Computer wins}"}},
    };
    for (const Case& c : cases) {
        ProtocolEngine engine;
        startUci(engine);
        std::vector<std::string> lines;
        for (const std::string& line : c.sent) engine.send(line);
        if (c.sent.back().rfind("go", 0) == 0) {
            // "isready" is answered during a search: it follows the answer.
            engine.until([&](const std::string& l) {
                lines.push_back(l);
                return l.rfind("bestmove", 0) == 0;
            });
        }
        engine.send("isready");
        for (const std::string& l : linesBefore(engine, "readyok")) lines.push_back(l);
        std::vector<std::string> last;
        for (const std::string& l : lines)
            if (l.rfind("info ", 0) != 0) last.push_back(l);
        EXPECT_EQ(last, c.expected) << c.sent.back();
    }
}

TEST(UciProtocol, StartUpPrintsMemoryIdentificationAndOptions) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("isready");
    EXPECT_EQ(engine.line(), "readyok");
    // A second "uci" starts everything again, with the options as set now.
    engine.send("setoption name Hash value 1");
    engine.send("setoption name MultiPV value 3");
    engine.send("uci");
    auto options = optionLines31;
    options[0] = "option name Hash type spin default 8 min 1 max 1024";
    auto expected = uciAnswer("Zarn 3.1", options, 8256);
    EXPECT_EQ(engine.lines(int(expected.size())), expected);
    engine.send("quit");
    EXPECT_EQ(engine.exitCode(), 0);
}

TEST(UciProtocol, Edition30PrintsFixedDefaults) {
    ProtocolEngine engine(ZARN_ENGINE_30);
    skipBanner(engine);
    engine.send("uci");
    std::vector<std::string> options = optionLines31;
    options.erase(options.begin() + 12, options.begin() + 14);  // no pruning options
    options.resize(options.size() - 4);                          // nor Chess960, the book options, UCI_ShowWDL
    auto expected = uciAnswer("Zarn 3", options);
    EXPECT_EQ(engine.lines(int(expected.size())), expected);
}

TEST(UciProtocol, Edition30ResetsTheSettingsTheConfigurationMade) {
    struct Case {
        const char* program;
        bool ponderMove;  // the configuration's PONDER 1 is still in force
    } cases[] = {{ZARN_ENGINE, true}, {ZARN_ENGINE_30, false}};
    for (const Case& c : cases) {
        ProtocolEngine engine(c.program, "", "PONDER 1\n");
        skipBanner(engine);
        engine.send("uci");
        ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
        engine.send("position startpos moves e2e4");
        engine.send("go depth 3");
        auto best = engine.untilPrefix("bestmove");
        ASSERT_TRUE(best.has_value());
        EXPECT_EQ(best->find(" ponder ") != std::string::npos, c.ponderMove) << *best;
    }
}

TEST(UciProtocol, Edition30ReportsTheTablebaseRestartInTheDebugOutput) {
    ProtocolEngine engine(ZARN_ENGINE_30);
    skipBanner(engine);
    engine.send("uci");
    ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
    engine.send("debug on");
    engine.send("setoption name NalimovCache value 100");  // no path: nothing to restart
    engine.send("setoption name NalimovPath value /no/tables");
    engine.send("setoption name NalimovCache value 100");
    engine.send("isready");
    std::vector<std::string> lines;
    while (auto line = engine.line()) {
        if (line->rfind("(", 0) != 0) lines.push_back(*line);  // leave out the command log
        if (*line == "readyok") break;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"TB failed to initialize", "readyok"}));
}

TEST(UciProtocol, PositionWithAndWithoutMoves) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("position startpos moves e2e4 e7e5 g1f3");
    EXPECT_EQ(board(engine), (std::vector<std::string>{
                                 "r n b q k b n r", "p p p p . p p p", ". . . . . . . .", ". . . . p . . .",
                                 ". . . . P . . .", ". . . . . N . .", "P P P P . P P P", "R N B Q K B . R"}));
    engine.send("position fen 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1 moves e1c1");
    EXPECT_EQ(board(engine), (std::vector<std::string>{
                                 ". . . . k . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
                                 ". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . K R . . . ."}));
    engine.send("position fen 4k3/8/8/8/8/8/8/R3K3 b - -");
    EXPECT_EQ(board(engine)[7], "R . . . K . . .");
    // An illegal move ends the list, with a word.
    engine.send("position startpos moves e2e4 e7e4 d7d5");
    EXPECT_EQ(engine.line(), "info string Illegal move: e7e4 (the moves from it on are not played)");
    EXPECT_EQ(board(engine)[1], "p p p p p p p p");
}

TEST(UciProtocol, PositionEndingInMateOrRepetitionIsAnnounced) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("position startpos moves f2f3 e7e5 g2g4 d8h4");
    EXPECT_EQ(engine.line(), "0-1 {Black wins}");
    engine.send("position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(engine.line(), "1/2-1/2 {Draw by repetition}");
}

// 104 plies from the start: four pawn moves, then 100 quiet piece moves
// without a capture, a check or a repeated position.
const char* const fiftyMoveGame =
    "e2e4 e7e5 d2d4 d7d5 f1a6 f8a3 d1f3 e8d7 c1e3 a3f8 e3c1 g8e7 f3b3 h8g8 b3a3 d7e8 "
    "g1e2 g8h8 a3e3 b8d7 c1d2 a8b8 e3a3 d7b6 d2g5 e7g8 e2f4 f8e7 a6c4 e8f8 g5f6 b8a8 "
    "c4f1 a8b8 e1d1 c8d7 f1b5 b6a4 h1f1 d7c8 f6g5 c8e6 a3g3 e6h3 g5f6 b8c8 f6g5 c8a8 "
    "g3e3 g8f6 b5a6 f6g4 f4e2 a4b6 e3d3 e7f6 f1h1 f6e7 g5h4 b6c8 d1c1 g4f6 d3c4 a8b8 "
    "a6b5 f6e8 b5d7 f8g8 c4b3 c8b6 h1e1 e8d6 d7c8 h3d7 b3d3 d7f5 h4g5 d6c4 c1d1 b8a8 "
    "g5h4 e7g5 d3f3 d8f8 c8d7 c4d2 e1f1 f8b8 f3h5 g5f6 d7c6 f5e6 e2c1 b8f8 c6e8 f6e7 "
    "h5e2 e6f5 b1a3 b6c8 h4g5 f5e6 e2d3 c8d6";

TEST(UciProtocol, TheFiftyMoveRuleIsClaimedAtTheHundredthQuietPly) {
    ProtocolEngine engine;
    startUci(engine);
    std::string moves(fiftyMoveGame);
    engine.send("position startpos moves " + moves.substr(0, moves.rfind(' ')));  // one ply short
    engine.send("isready");
    EXPECT_EQ(engine.line(), "readyok");
    engine.send("position startpos moves " + moves);
    EXPECT_EQ(engine.line(), "1/2-1/2 {Draw by fifty move rule}");
}

// The lines of a search up to its "bestmove" line, which is returned.
std::string searchLines(ProtocolEngine& engine, std::vector<std::string>* lines = nullptr) {
    std::string best;
    engine.until([&](const std::string& l) {
        if (lines) lines->push_back(l);
        if (l.rfind("bestmove", 0) == 0) best = l;
        return !best.empty();
    }, 60000);
    return best;
}

// The words of a line after `marker` (" pv " in an info line).
std::vector<std::string> wordsAfter(const std::string& line, const std::string& marker) {
    std::vector<std::string> words;
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) return words;
    std::istringstream in(line.substr(at + marker.size()));
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The last principal variation printed before the bestmove line.
std::vector<std::string> lastPv(const std::vector<std::string>& lines) {
    std::vector<std::string> pv;
    for (const auto& l : lines)
        if (l.rfind("info score", 0) == 0) pv = wordsAfter(l, " pv ");
    return pv;
}

// "searchmoves" restricts the root to the moves named; words that name no
// legal move, and moves named twice, are dropped with a word; with nothing
// left the answer is the null move at once.
TEST(UciGoWords, SearchmovesRestrictsTheRootMoves) {
    const char* const backRankMate = "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    struct Case {
        const char* position;
        const char* go;
        std::vector<std::string> said;      // the info strings before the search
        std::vector<std::string> allowed;   // the moves the answer may name
    } cases[] = {
        {"position startpos", "go depth 3 searchmoves a2a3", {}, {"a2a3"}},
        {backRankMate, "go depth 3 searchmoves d1d7", {}, {"d1d7"}},  // not the mate d1d8
        {backRankMate, "go depth 3 searchmoves D1D7 zz d1d7 d1d9 h2h3",
         {"info string searchmoves: zz is not a legal move, dropped",
          "info string searchmoves: d1d7 is named twice, dropped",
          "info string searchmoves: d1d9 is not a legal move, dropped"},
         {"d1d7", "h2h3"}},
        {"position startpos moves e2e4", "go wtime 60000 btime 60000 searchmoves e7e5", {}, {"e7e5"}},
        {"position startpos", "go infinite searchmoves a1a8 zz",
         {"info string searchmoves: a1a8 is not a legal move, dropped",
          "info string searchmoves: zz is not a legal move, dropped",
          "info string searchmoves: no legal move left to search"},
         {"0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        ProtocolEngine engine;
        startUci(engine);
        engine.send(c.position);
        engine.send(c.go);
        std::vector<std::string> lines;
        const std::string best = searchLines(engine, &lines);
        std::vector<std::string> said;
        for (const auto& l : lines)
            if (l.rfind("info string", 0) == 0) said.push_back(l);
        EXPECT_EQ(said, c.said);
        const auto answer = wordsAfter(best, "bestmove ");
        ASSERT_FALSE(answer.empty());
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), answer[0]), c.allowed.end()) << best;
        // Nothing else follows: no search was left running.
        engine.send("isready");
        EXPECT_EQ(engine.line(), "readyok");
    }
}

// "go nodes": one thread stops at the same node count every time, within
// one poll interval (1024 nodes of the main thread) of the limit.
TEST(UciGoWords, NodesEndTheSearchAtTheLimit) {
    constexpr unsigned long long limit = 30000;
    std::string firstBest;
    for (int run = 0; run < 2; ++run) {
        ProtocolEngine engine;
        startUci(engine);
        engine.send("position startpos moves e2e4 e7e5 g1f3");
        engine.send("go nodes " + std::to_string(limit));
        std::vector<std::string> lines;
        const std::string best = searchLines(engine, &lines);
        ASSERT_EQ(best.rfind("bestmove ", 0), 0u) << best;
        if (run == 0) firstBest = best;
        EXPECT_EQ(best, firstBest);
        int counts = 0;
        for (const auto& l : lines) {
            EXPECT_EQ(l.find("not supported"), std::string::npos) << l;
            const auto nodes = wordsAfter(l, " nodes ");
            if (nodes.empty()) continue;
            ++counts;
            EXPECT_LE(std::stoull(nodes[0]), limit + 1024) << l;
        }
        EXPECT_GT(counts, 0);
    }
}

// "go mate N" on a mate in two: the search ends by itself (no clock, no
// depth limit) once the mate is proven, and plays its first move.
TEST(UciGoWords, MateEndsTheSearchOnceTheMateIsProven) {
    const char* const mateInTwo[] = {
        "8/1p3Qb1/p5pk/P1p1p1p1/1P2P1P1/2P1N2n/5P1P/4qB1K w - - 1 0",
        "3rrk2/2p2pR1/p4n2/1p1PpP2/2p2q1P/3P1BQ1/PPP5/6RK w - - 1 0",
        "b3r1k1/5ppp/p2p4/p4qN1/Q2b4/6R1/5PPP/5RK1 b - - 0 1",
    };
    for (const char* fen : mateInTwo) {
        SCOPED_TRACE(fen);
        ProtocolEngine engine;
        startUci(engine);
        engine.send(std::string("position fen ") + fen);
        engine.send("go mate 2");
        std::vector<std::string> lines;
        const std::string best = searchLines(engine, &lines);
        std::string last;
        for (const auto& l : lines)
            if (l.rfind("info score", 0) == 0) last = l;
        EXPECT_EQ(last.rfind("info score mate 2 ", 0), 0u) << last;
        const auto pv = lastPv(lines);
        ASSERT_FALSE(pv.empty());
        EXPECT_EQ(best, "bestmove " + pv[0]);
    }
}

// "stop" ends a ponder search with the ponder search's own best move, and
// its reply as the ponder move.
TEST(UciProtocol, StopAfterPonderingAnswersWithThePonderSearchsMove) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("setoption name Ponder value true");
    // A mate in one is found at once: the answer is the mate.
    engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    engine.send("go ponder wtime 5000 btime 5000");
    ASSERT_TRUE(engine.until([](const std::string& l) { return l.find("score mate 1 ") != std::string::npos; }));
    engine.send("stop");
    EXPECT_EQ(searchLines(engine), "bestmove d1d8");

    // A search stopped deep in its iterations: its last line.
    engine.send("position startpos moves e2e4 e7e5 g1f3");
    engine.send("go ponder wtime 60000 btime 60000");
    ASSERT_TRUE(engine.untilPrefix("info depth 4", 60000).has_value());
    engine.send("stop");
    const std::string best = searchLines(engine);
    const auto pv = lastPv(engine.seen);  // every line read, the waits' included
    ASSERT_GE(pv.size(), 2u);
    const auto answer = wordsAfter(best, "bestmove ");
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], pv[0]) << best;
    if (answer.size() > 1) {
        EXPECT_EQ(best, "bestmove " + pv[0] + " ponder " + pv[1]);
    }
}

// Settings a front end sends while the engine searches (pondering, say) all
// take effect when the search ends, the last value of each option winning.
TEST(UciProtocol, EverySettingSentDuringASearchTakesEffectAfterIt) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("position startpos");
    engine.send("go infinite");
    ASSERT_TRUE(engine.untilPrefix("info depth 2").has_value());
    for (int i = 1; i <= 20; ++i) engine.send("setoption name DrawContemptScore value " + std::to_string(i));
    engine.send("setoption name MinEgtbDepth value 7");
    engine.send("setoption name CanResign value true");
    engine.send("setoption name PruningLevel value -12");
    engine.send("setoption name Hash value 1");
    engine.send("stop");
    ASSERT_FALSE(searchLines(engine).empty());
    engine.send("uci");
    auto options = optionLines31;
    options[0] = "option name Hash type spin default 8 min 1 max 1024";
    options[10] = "option name CanResign type check default true";
    options[12] = "option name PruningLevel type spin default -12 min -1000 max 100";
    options[14] = "option name DrawContemptScore type spin default 20 min -100 max 100";
    options[15] = "option name MinEgtbDepth type spin default 7 min 2 max 100";
    auto expected = uciAnswer("Zarn 3.1", options, 8256);
    EXPECT_EQ(engine.lines(int(expected.size())), expected);
}

TEST(UciProtocol, DebugEchoesTheCommandLog) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("debug on");
    engine.send("isready");
    auto echo = engine.line();
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ(echo->substr(0, 1), "(");
    EXPECT_NE(echo->find(") < isready"), std::string::npos);
    EXPECT_EQ(engine.line(), "readyok");
    engine.send("debug off");
    engine.send("isready");
    auto next = engine.line();
    EXPECT_NE(next->find(") < debug off"), std::string::npos);  // logged before it takes effect
    EXPECT_EQ(engine.line(), "readyok");
    engine.send("quit");
    EXPECT_EQ(engine.exitCode(), 0);
}

// The score words of each line with a score: "score cp 34" or "score mate 1",
// with "wdl W D L" after them when shown; the line is kept for messages.
struct ScoreWords {
    std::string line;
    std::vector<std::string> words;  // from "score" on, up to "depth"
};
std::vector<ScoreWords> scoreWords(const std::vector<std::string>& lines) {
    std::vector<ScoreWords> out;
    for (const auto& l : lines) {
        if (l.rfind("info ", 0) != 0 || l.find(" score ") == std::string::npos) continue;
        ScoreWords s{l, {"score"}};
        for (const std::string& w : wordsAfter(l, " score ")) {
            if (w == "depth") break;
            s.words.push_back(w);
        }
        out.push_back(s);
    }
    return out;
}

// UCI_ShowWDL (edition 3.1): each score of the thinking and MultiPV lines is
// followed at once by the chances, three numbers adding up to 1000, a mate's
// certain; switched off, or in edition 3.0, the lines are as they were.
TEST(UciProtocol, ShowWdlFollowsEachScoreWithTheChances) {
    const std::string backRankMate = "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    struct Case {
        const char* program;
        std::vector<std::string> sent;  // before "go"
        std::string go;
        bool shown;
        std::string seen;  // the start of a line that must come
    } cases[] = {
        {ZARN_ENGINE, {"position startpos"}, "go depth 5", false, "info score cp "},
        {ZARN_ENGINE, {"setoption name UCI_ShowWDL value true", "position startpos moves e2e4"}, "go depth 5", true,
         "info score cp "},
        {ZARN_ENGINE,
         {"setoption name UCI_ShowWDL value true", "setoption name MultiPV value 3", "position startpos"},
         "go depth 4", true, "info multipv 3 score cp "},
        {ZARN_ENGINE, {"setoption name UCI_ShowWDL value true", backRankMate}, "go depth 3", true,
         "info score mate 1 wdl 1000 0 0 depth "},
        {ZARN_ENGINE,
         {"setoption name UCI_ShowWDL value true", "setoption name UCI_ShowWDL value false", "position startpos"},
         "go depth 5", false, "info score cp "},
        {ZARN_ENGINE_30, {"setoption name UCI_ShowWDL value true", "position startpos"}, "go depth 5", false,
         "info score cp "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + ": " + c.sent.front() + ", " + c.go);
        ProtocolEngine engine(c.program);
        skipBanner(engine);
        engine.send("uci");
        ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
        for (const std::string& line : c.sent) engine.send(line);
        engine.send(c.go);
        std::vector<std::string> lines;
        ASSERT_FALSE(searchLines(engine, &lines).empty());
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.rfind(c.seen, 0) == 0; }));
        for (const ScoreWords& s : scoreWords(lines)) {
            if (!c.shown) {
                EXPECT_EQ(s.words.size(), 3u) << s.line;
                continue;
            }
            ASSERT_EQ(s.words.size(), 7u) << s.line;
            EXPECT_EQ(s.words[3], "wdl") << s.line;
            const int win = std::stoi(s.words[4]), draw = std::stoi(s.words[5]), loss = std::stoi(s.words[6]);
            EXPECT_TRUE(win >= 0 && draw >= 0 && loss >= 0) << s.line;
            EXPECT_EQ(win + draw + loss, 1000) << s.line;
            if (s.words[1] == "mate") {
                EXPECT_EQ(std::vector<std::string>(s.words.begin() + 4, s.words.end()),
                          (std::vector<std::string>{s.words[2][0] == '-' ? "0" : "1000", "0",
                                                    s.words[2][0] == '-' ? "1000" : "0"}))
                    << s.line;
            }
        }
    }
}

TEST(UciProtocol, OverlongInputIsCutNotOverrun) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("setoption name " + std::string(1000, 'n') + " value 1");
    engine.send("setoption name NalimovPath value " + std::string(1000, 'p'));
    engine.send("position fen 4k3/8/8/8/8/8/8/4K3 w - -" + std::string(500, ' ') + "x moves e1e2");
    std::string moves = "position startpos moves";
    for (int i = 0; i < 30; ++i) moves += " O-O-O-O-O-O-O";
    engine.send(moves);
    engine.send("isready");
    EXPECT_TRUE(engine.untilPrefix("readyok").has_value());
}

}  // namespace
