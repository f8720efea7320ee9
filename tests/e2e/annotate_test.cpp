// SPDX-License-Identifier: GPL-3.0-or-later
// zarn-annotate seen from outside: the annotated PGN on standard output for
// small files of games searched to a fixed depth (a hung queen, a mate in
// two, games read back unchanged when no move is chosen), the same bytes on
// every run and for a game whatever range it is annotated in, a game that
// cannot be read to its end, the evaluation graph as XML, the summary,
// book moves, tablebase scores, Chess960 games (castling in SAN, no book
// moves), the refusals and exit codes, and an independent PGN reader
// (pgn-extract) reading the output.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/licence.h"
#include "tests/book/polyglot_fixture.h"
#include "tests/e2e/book_fixture.h"
#include "tests/e2e/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

struct Outcome {
    int status = -1;  // exit code, -1 when killed or ended by a signal
    std::string out, err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program with standard output and error into files of `dir`;
// standard input is /dev/null. `appendTo` names a file that standard
// output is appended to instead, as ">>" does; `inFolder` runs the program
// in `dir`, for names relative to it. Searches on a loaded machine take
// their time: the limit is generous.
Outcome runProgram(const ScratchDir& dir, const std::string& program, const std::vector<std::string>& args,
               int timeoutMs = 600000, const std::string& appendTo = "", bool inFolder = false) {
    const std::string outPath = appendTo.empty() ? dir.file("run.out") : appendTo, errPath = dir.file("run.err");
    const pid_t pid = fork();
    if (pid == 0) {
        if (inFolder && chdir(dir.path().c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | (appendTo.empty() ? O_TRUNC : O_APPEND), 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0), dup2(out, 1), dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Outcome run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << program << " did not end in time";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

// The tests read the scores in the engine's text form ({+0.35/6}) unless
// they ask for another.
std::vector<std::string> textScores(std::vector<std::string> args) {
    if (std::find(args.begin(), args.end(), "--format") == args.end()) args.insert(args.begin(), {"--format", "text"});
    return args;
}

Outcome annotate(const ScratchDir& dir, std::vector<std::string> args) {
    return runProgram(dir, ZARN_ANNOTATE, textScores(args));
}

// zarn-annotate run in `dir`, standard output appended to `appendTo` when
// it is not empty.
Outcome runInFolder(const ScratchDir& dir, std::vector<std::string> args, const std::string& appendTo) {
    return runProgram(dir, ZARN_ANNOTATE, textScores(args), 600000, appendTo, true);
}

// The move text of every game on one line each, line breaks as blanks.
Lines moveTexts(const std::string& pgn) {
    Lines texts;
    std::istringstream in(pgn);
    std::string text;
    bool inMoves = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (inMoves) texts.push_back(text), text.clear();
            inMoves = false;
            continue;
        }
        if (line[0] == '[' && !inMoves) continue;
        text += (inMoves ? " " : "") + line;
        inMoves = true;
    }
    if (inMoves) texts.push_back(text);
    return texts;
}

int countOf(const std::string& text, const std::regex& pattern) {
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// The move text without its variations (comments may hold parentheses).
std::string withoutVariations(const std::string& text) {
    std::string out;
    int depth = 0;
    bool comment = false;
    for (const char c : text) {
        if (!comment && c == '(') ++depth;
        if (depth == 0) out += c;
        if (!comment && c == ')') --depth;
        if (c == '{') comment = true;
        if (c == '}') comment = false;
    }
    return out;
}

const std::regex scoreComment(R"(\{(#-?\d+|[+-]?\d+\.\d\d)/\d+\})");

const char* const blunderGame =
    "[Event \"Blunder\"]\n[Site \"Club\"]\n[Date \"2026.03.04\"]\n[Round \"1\"]\n"
    "[White \"Hanger\"]\n[Black \"Misser\"]\n[Result \"*\"]\n\n"
    "1. e4 e5 2. Qh5 Nc6 3. Qxe5+ Qe7 4. Nf3 a6 *\n\n";

TEST(Annotate, HungQueenIsABlunderAndTheWinningReplyIsShown) {
    ScratchDir dir;
    dir.write("games.pgn", blunderGame);
    const Outcome run = annotate(dir, {"--depth", "6", "--quiet", dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Lines texts = moveTexts(run.out);
    ASSERT_EQ(texts.size(), 1u) << run.out;
    const std::string& t = texts[0];
    // White gives the queen away: ?? and a score far below zero.
    EXPECT_TRUE(std::regex_search(t, std::regex(R"(3\. Qxe5\+ \$4 \{-[5-9]\.\d\d/6\} \(3\. )"))) << t;
    // Black does not take it: ?? too, and the capture as the better line.
    EXPECT_TRUE(std::regex_search(t, std::regex(R"(3\.\.\. Qe7 \$4 \{[+-]\d\.\d\d/6\} \(3\.\.\. Nxe5 \{-[5-9]\.\d\d/6\})")))
        << t;
    EXPECT_EQ(countOf(withoutVariations(t), std::regex(R"(\d\.(\.\.)? [^ ]+ (\$\d+ )?)" R"(\{[^}]*/6\})")), 8)
        << "a score after each of the eight moves: " << t;
}

TEST(Annotate, MateInTwoIsScoredAsMate) {
    // The first position of the mate-in-two file, with its solution played.
    std::ifstream epd(std::string(ZARN_DATA_DIR) + "/mate2.epd");
    std::string fen;
    std::getline(epd, fen);
    ASSERT_EQ(fen.rfind("8/1p3Qb1/p5pk/P1p1p1p1/1P2P1P1/2P1N2n/5P1P/4qB1K w - -", 0), 0u) << fen;
    ScratchDir dir;
    dir.write("games.pgn", "[Event \"Mate\"]\n[SetUp \"1\"]\n[FEN \"8/1p3Qb1/p5pk/P1p1p1p1/1P2P1P1/2P1N2n/5P1P/4qB1K w - - 0 1\"]\n"
                           "[Result \"1-0\"]\n\n1. Nf5+ gxf5 2. Qh5# 1-0\n");
    const Outcome run = annotate(dir, {"--depth", "5", "--quiet", dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(moveTexts(run.out), Lines{"1. Nf5+ {#2/5} 1... gxf5 {#1/5} 2. Qh5# {#1/5} 1-0"}) << run.out;

    // Black's mates count from White's side: negative.
    dir.write("fool.pgn", "[Event \"Fool\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n");
    const Outcome fool = annotate(dir, {"--depth", "3", "--quiet", dir.file("fool.pgn")});
    ASSERT_EQ(fool.status, 0) << fool.err;
    EXPECT_TRUE(std::regex_match(withoutVariations(moveTexts(fool.out).at(0)),
                                 std::regex(R"(.* 2\. g4 \$4 \{#-1/3\} +2\.\.\. Qh4# \{#-1/3\} 0-1)")))
        << fool.out;
}

TEST(Annotate, BishopPromotionAndStalemateAreScored) {
    // The root search leaves bishop promotions out: the move is then
    // searched from the position after it.
    ScratchDir dir;
    dir.write("games.pgn",
              "[Event \"Bishop\"]\n[FEN \"8/1P6/8/8/8/8/k7/4K3 w - - 0 1\"]\n\n1. b8=B Ka3 *\n\n"
              "[Event \"Stalemate\"]\n[FEN \"k7/8/1Q6/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Qc7 *\n\n"
              "[Event \"Bishop mate\"]\n[FEN \"7k/5K2/6P1/8/8/8/8/8 w - - 0 1\"]\n\n1. g7+ Kh7 2. g8=B+ *\n");
    const Outcome run = annotate(dir, {"--depth", "4", "--quiet", dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Lines texts = moveTexts(run.out);
    ASSERT_EQ(texts.size(), 3u) << run.out;
    EXPECT_TRUE(std::regex_match(texts[0], std::regex(R"(1\. b8=B \$4 \{0\.00/4\} \(1\. b8=Q \{\+\d+\.\d\d/4\} .*\) 1\.\.\. Ka3 \{0\.00/4\} \*)")))
        << texts[0];
    EXPECT_TRUE(std::regex_match(texts[1], std::regex(R"(1\. Qc7 \$4 \{0\.00/4\} \(1\. \S+ \{(\+\d+\.\d\d|#\d+)/4\} .*\) \*)")))
        << texts[1];
    EXPECT_TRUE(std::regex_search(texts[2], std::regex(R"(2\. g8=B\+ (\$\d )?\{0\.00/4\})"))) << texts[2];
}

const char* const threeGames =
    "[Event \"One\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. c4 e6 1-0\n\n"
    "[Event \"Two\"]\n[White \"B\"]\n[Black \"A\"]\n[Result \"0-1\"]\n\n1. e4 {open} c5 (1... e5 2. Nf3) 2. Nf3 d6 0-1\n\n"
    "[Event \"Three\"]\n[White \"A\"]\n[Black \"C\"]\n[Result \"*\"]\n\n1. Nf3 Nf6 2. g3 *\n";

TEST(Annotate, SameBytesOnEveryRunAndInAnyRange) {
    ScratchDir dir;
    dir.write("games.pgn", threeGames);
    const std::vector<std::string> args = {"--depth", "5", "--threads", "1", "--quiet", "--range", "2-3",
                                           dir.file("games.pgn")};
    const Outcome first = annotate(dir, args), second = annotate(dir, args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    const Lines texts = moveTexts(first.out);
    ASSERT_EQ(texts.size(), 2u) << first.out;
    EXPECT_EQ(texts[0].rfind("1. e4 {open} {", 0), 0u) << texts[0];
    // A game comes out the same alone, in a range, or with the whole file.
    const Outcome whole = annotate(dir, {"--depth", "5", "--quiet", dir.file("games.pgn")});
    const Outcome alone = annotate(dir, {"--depth", "5", "--quiet", "--range", "3", dir.file("games.pgn")});
    ASSERT_EQ(moveTexts(whole.out).size(), 3u);
    EXPECT_EQ(whole.out.substr(whole.out.size() - first.out.size()), first.out);
    EXPECT_EQ(whole.out.substr(whole.out.size() - alone.out.size()), alone.out);
    EXPECT_EQ(moveTexts(alone.out).at(0).rfind("1. Nf3 {", 0), 0u);
}

// More threads annotate more games at once, each searched as with one
// thread: the games, the graphs and the summary are the same bytes for any
// number of threads, and with --player only the player's games are shared out.
TEST(Annotate, ThreadsChangeNothingButTheTime) {
    ScratchDir dir;
    dir.write("games.pgn", std::string(threeGames) + "\n" + blunderGame);
    struct Run {
        std::string threads, player;
    } const runs[] = {{"1", ""}, {"2", ""}, {"3", ""}, {"8", ""}, {"1", "A"}, {"3", "A"}};
    std::map<std::string, std::string> byPlayer;  // the output of the one-thread run
    for (const Run& r : runs) {
        const std::string graphs = dir.file("graphs-" + r.threads + r.player);
        std::vector<std::string> args = {"--depth", "4", "--quiet", "--threads", r.threads, "--svg", graphs,
                                         "--summary", dir.file("summary")};
        if (!r.player.empty()) args.insert(args.end(), {"--player", r.player});
        args.push_back(dir.file("games.pgn"));
        const Outcome run = annotate(dir, args);
        ASSERT_EQ(run.status, 0) << r.threads << " threads: " << run.err;
        EXPECT_EQ(run.err, "") << r.threads << " threads";
        std::string all = run.out + readFile(dir.file("summary"));
        for (int n = 1; n <= 4; ++n) all += "\n" + readFile(graphs + "/game-" + std::to_string(n) + ".svg");
        if (r.threads == "1") {
            ASSERT_EQ(moveTexts(run.out).size(), r.player.empty() ? 4u : 3u) << run.out;
            byPlayer[r.player] = all;
        } else {
            EXPECT_EQ(all, byPlayer[r.player]) << r.threads << " threads, player " << r.player;
        }
    }
}

TEST(Annotate, GamesComeBackUnchangedWhenNoMoveIsChosen) {
    const std::string input =
        "[Event \"Round trip\"]\n[Site \"?\"]\n[Date \"2026.??.??\"]\n[Round \"?\"]\n[White \"W\"]\n[Black \"B\"]\n"
        "[Result \"1/2-1/2\"]\n[Annotator \"me\"]\n\n"
        "{Start} 1. e4 e5 {a reply} (1... c5 {Sicilian} 2. Nf3 (2. c3 d5) 2... d6)\n2. Nf3 $1 Nc6 1/2-1/2\n\n"
        "[Event \"Ending\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"?\"]\n[Black \"?\"]\n"
        "[Result \"*\"]\n[SetUp \"1\"]\n[FEN \"8/8/4k3/8/8/4K3/4P3/8 b - - 3 60\"]\n\n"
        "60... Kd6 61. Kd4 {opposition} *\n\n";
    ScratchDir dir;
    dir.write("games.pgn", input);
    const Outcome run = annotate(dir, {"--moves", "500-600", "--quiet", dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, input);
}

TEST(Annotate, UnreadableMoveStopsOnlyItsGame) {
    ScratchDir dir;
    dir.write("games.pgn",
              "[Event \"Bad\"]\n[Result \"*\"]\n\n1. e4 e5 2. Bb5 Nc6 3. Bxe8 *\n\n"
              "[Event \"Good\"]\n[Result \"*\"]\n\n1. d4 Nf6 *\n");
    const Outcome run = annotate(dir, {"--depth", "3", "--quiet", dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Lines texts = moveTexts(run.out);
    ASSERT_EQ(texts.size(), 2u) << run.out;
    EXPECT_TRUE(std::regex_match(withoutVariations(texts[0]),
                                 std::regex(R"(1\. e4 \{[^}]*\} .*2\.\.\. Nc6 (\$\d )?\{[^}]*\} +)"
                                            R"(\{Reading stopped at 3\. Bxe8 \(line 4\): not a legal move\} \*)")))
        << texts[0];
    EXPECT_EQ(countOf(withoutVariations(texts[0]), scoreComment), 4) << texts[0];
    EXPECT_EQ(countOf(withoutVariations(texts[1]), scoreComment), 2) << texts[1];
}

// Every byte of the file is read, moves in long algebraic and "e.p." apart
// are read, and each loss of input is a note in the game written and a
// line on standard error. No move is chosen: nothing is searched.
TEST(Annotate, EveryByteIsReadAndEachLossIsSaid) {
    using namespace std::string_literals;
    const std::string second = "[Event \"Second\"]\n[Result \"*\"]\n\n1. d4 d5 *\n";
    std::string longGame;
    static const char* const cycle[] = {"Nf3 ", "Nf6 ", "Ng1 ", "Ng8 "};
    for (int ply = 0; ply < 740; ++ply) longGame += cycle[ply % 4];
    const struct {
        const char* name;
        std::string pgn;
        Lines texts;       // the move texts written
        std::string err;   // standard error
    } cases[] = {
        {"a NUL in a comment", "[Event \"First\"]\n[Result \"*\"]\n\n1. e4 {one\0two} e5 *\n\n"s + second,
         {"1. e4 {one two} 1... e5 *", "1. d4 d5 *"}, ""},
        {"long algebraic and e.p. apart",
         "[Event \"First\"]\n[Result \"*\"]\n\n1. e2-e4 a6 2. e4-e5 d7-d5 3. e5xd6 e.p. Ng8-f6 *\n\n"s + second,
         {"1. e4 a6 2. e5 d5 3. exd6 Nf6 *", "1. d4 d5 *"}, ""},
        {"a comment left open", "[Event \"First\"]\n[Result \"*\"]\n\n1. e4 {open e5 *\n\n"s + second,
         {"1. e4 {open e5 * [Event \"Second\"] [Result \"*\"] 1. d4 d5 *} {Input lost from line 4: the brace "
          "comment opened there is not closed, so the rest of the input is read as its text} *"},
         "zarn-annotate: game 1 (line 1): Input lost from line 4: the brace comment opened there is not closed, so the "
         "rest of the input is read as its text\n"},
        {"a game longer than the history", "[Event \"First\"]\n[Result \"*\"]\n\n"s + longGame + "*\n\n" + second,
         {"", "1. d4 d5 *"},
         "zarn-annotate: game 1 (line 1): Reading stopped at 368... Ng8 (line 4): the game is longer than 735 plies, "
         "the most that is read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("games.pgn", c.pgn);
        const Outcome run = annotate(dir, {"--moves", "500-600", "--quiet", dir.file("games.pgn")});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.err);
        const Lines texts = moveTexts(run.out);
        ASSERT_EQ(texts.size(), c.texts.size()) << run.out;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (!c.texts[i].empty()) {
                EXPECT_EQ(texts[i], c.texts[i]);
            }
        }
        if (c.texts[0].empty()) {
            EXPECT_NE(texts[0].find("{Reading stopped at 368... Ng8 (line 4): the game is longer than 735 plies, the "
                                    "most that is read} *"),
                      std::string::npos)
                << texts[0];
        }
    }
}

TEST(Annotate, ChosenMovesOnly) {
    ScratchDir dir;
    dir.write("games.pgn", std::string(blunderGame) + threeGames);
    struct Case {
        std::vector<std::string> options;
        std::vector<int> scoresPerGame;
    } cases[] = {
        {{"--side", "black"}, {4, 2, 2, 1}},
        {{"--moves", "2-3", "--side", "white"}, {2, 1, 1, 1}},
        {{"--player", "a"}, {2, 2, 2}},  // names compared without case; only A's games
        {{"--player", "A", "--side", "white"}, {2, 0, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--depth", "2", "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(dir.file("games.pgn"));
        const Outcome run = annotate(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        const Lines texts = moveTexts(run.out);
        ASSERT_EQ(texts.size(), c.scoresPerGame.size());
        for (std::size_t g = 0; g < texts.size(); ++g)
            EXPECT_EQ(countOf(withoutVariations(texts[g]), scoreComment), c.scoresPerGame[g]) << c.options[1] << ": " << texts[g];
    }
}

TEST(Annotate, SummaryCountsEachPlayersMarks) {
    ScratchDir dir;
    dir.write("games.pgn", blunderGame);
    const Outcome run = annotate(dir, {"--depth", "6", "--quiet", "--summary", dir.file("summary.txt"), dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = withoutVariations(moveTexts(run.out).at(0));
    // The marks of each side as written in the game.
    std::map<std::string, int> marks[2];
    const std::regex move(R"((\d+)\.(\.\.)? \S+ \$([246]) )");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), move); it != std::sregex_iterator(); ++it) {
        const bool black = (*it)[2].matched;
        const std::string nag = (*it)[3];
        marks[black][nag == "6" ? "?!" : nag == "2" ? "?" : "??"]++;
    }
    char hanger[128], misser[128];
    std::snprintf(hanger, sizeof hanger, "%-32s %6d", "Hanger", 4);
    std::snprintf(misser, sizeof misser, "%-32s %6d", "Misser", 4);
    char header[128];
    std::snprintf(header, sizeof header, "%-32s %6s %9s %5s %5s %5s", "Player", "Moves", "Avg loss", "?!", "?", "??");
    const Lines expectedStart = {header, hanger, misser};
    std::istringstream in(readFile(dir.file("summary.txt")));
    Lines summary;
    for (std::string line; std::getline(in, line);) summary.push_back(line);
    ASSERT_EQ(summary.size(), 3u);
    EXPECT_EQ(summary[0], expectedStart[0]);
    for (int side = 0; side < 2; ++side) {
        const std::string& row = summary[1 + side];
        EXPECT_EQ(row.rfind(expectedStart[1 + side], 0), 0u) << row;
        std::istringstream fields(row.substr(39));
        double average;
        int dubious, mistakes, blunders;
        fields >> average >> dubious >> mistakes >> blunders;
        EXPECT_EQ(dubious, marks[side]["?!"]) << row;
        EXPECT_EQ(mistakes, marks[side]["?"]) << row;
        EXPECT_EQ(blunders, marks[side]["??"]) << row;
        EXPECT_GE(blunders, 1) << row;
        EXPECT_GE(average, 150.0) << row;  // a queen lost within four moves
    }
}

TEST(Annotate, EvaluationGraphIsWellFormedXml) {
    ScratchDir dir;
    // Tags with markup characters and a Latin-1 byte.
    dir.write("games.pgn", "[Event \"R&D <cup> \\\"final\\\" Caf\xE9\"]\n[White \"O'Neil & Sons\"]\n[Black \"<script>\"]\n"
                           "[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n");
    const Outcome run = annotate(dir, {"--depth", "3", "--quiet", "--svg", dir.file("graphs"), dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = readFile(dir.file("graphs/game-1.svg"));
    ASSERT_FALSE(svg.empty());
    EXPECT_EQ(svg.find("<script>"), std::string::npos);
    const std::string check =
        "python3 -c \"import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); "
        "print(d.getElementsByTagName('title')[0].firstChild.data); "
        "print(len([g for g in d.getElementsByTagName('g') if g.getAttribute('class').startswith('move ')]))\" " +
        dir.file("graphs/game-1.svg") + " 2>&1";
    FILE* p = popen(check.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) result += buffer;
    const int status = pclose(p);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "python3 is missing";
    EXPECT_EQ(result, "O'Neil & Sons - <script>, R&D <cup> \"final\" Caf\u00e9\n5\n");
}

TEST(Annotate, BookMovesAreMarkedAndNotSearched) {
    ScratchDir dir;
    buildBookIn(dir, fiveGames());
    dir.write("games.pgn", "[Event \"?\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nf6 3. Nxe5 *\n");
    const Outcome run = annotate(dir, {"--depth", "3", "--quiet", "--book", dir.file("ZarnBook.bin"), dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = moveTexts(run.out).at(0);
    EXPECT_EQ(text.rfind("1. e4 {book} 1... e5 {book} 2. Nf3 {book} 2... Nf6 {", 0), 0u) << text;
    EXPECT_EQ(countOf(withoutVariations(text), scoreComment), 2) << text;
}

// A Polyglot book marks the moves it lists for their positions (here a
// drawn game's, which Polyglot weighs above 0 for both sides).
TEST(Annotate, APolyglotBookMarksItsMoves) {
    ScratchDir dir;
    if (polyglotfixture::polyglotProgram().empty()) GTEST_SKIP() << "polyglot is not installed";
    ASSERT_TRUE(polyglotfixture::makeSmallBook(dir.path()));
    dir.write("games.pgn", "[Event \"?\"]\n[Result \"*\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 *\n");
    const Outcome run = annotate(dir, {"--depth", "3", "--quiet", "--book", dir.file("book.bin"), dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = moveTexts(run.out).at(0);
    EXPECT_EQ(text.rfind("1. d4 {book} 1... d5 {book} 2. c4 {book} 2... e6 {book} 3. Nc3 {", 0), 0u) << text;
    // A file that is no book is refused before anything is written.
    dir.write("not-a-book.bin", "twelve bytes");
    const Outcome refused =
        annotate(dir, {"--depth", "3", "--quiet", "--book", dir.file("not-a-book.bin"), dir.file("games.pgn")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("zarn-annotate: cannot open the book"), std::string::npos) << refused.err;
}

TEST(Annotate, TablebasesGiveTheDistanceToMate) {
    ScratchDir dir;
    {
        EngineLaunch launch;
        launch.program = ZARN_TBGEN;
        launch.arguments = {"--out", dir.file("tables"), "--pieces", "3", "--threads", "1"};
        EngineProcess generator(launch);
        generator.readAll(60000);
        ASSERT_EQ(generator.waitExit(60000), 0);
    }
    // A queen ending far too long for a two-ply search to see the mate.
    dir.write("games.pgn", "[Event \"KQK\"]\n[FEN \"8/8/8/4k3/8/8/8/KQ6 w - - 0 1\"]\n\n1. Qb5+ Ke4 *\n");
    const Outcome with = annotate(dir, {"--depth", "2", "--quiet", "--tables", dir.file("tables"), dir.file("games.pgn")});
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_TRUE(std::regex_match(moveTexts(with.out).at(0), std::regex(R"(1\. Qb5\+ \{#\d+/2\} 1\.\.\. Ke4 \{#\d+/2\} \*)")))
        << with.out;
    const Outcome without = annotate(dir, {"--depth", "2", "--quiet", dir.file("games.pgn")});
    EXPECT_EQ(countOf(without.out, std::regex("#")), 0) << without.out;
}

TEST(Annotate, RefusalsAndExitCodes) {
    ScratchDir dir;
    dir.write("games.pgn", blunderGame);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    mkdir(dir.file("folder").c_str(), 0700);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string firstErrorLine;  // empty: standard error stays empty
    } cases[] = {
        {{dir.file("fifo")}, 1, "zarn-annotate: " + dir.file("fifo") + " is not a regular file"},
        {{dir.file("folder")}, 1, "zarn-annotate: " + dir.file("folder") + " is not a regular file"},
        {{dir.file("missing.pgn")}, 1, "zarn-annotate: cannot open " + dir.file("missing.pgn") + ": No such file or directory"},
        {{"--depth", "0", dir.file("games.pgn")}, 2, "zarn-annotate: --depth takes 1 to 60, not 0"},
        {{"--time", "1", "--depth", "3", dir.file("games.pgn")}, 2, "zarn-annotate: --time and --depth exclude each other"},
        {{"--margins", "20,10,30", dir.file("games.pgn")}, 2,
         "zarn-annotate: --margins takes three rising hundredths of a point A,B,C (1..100), not 20,10,30"},
        {{"--margins", "10,20,101", dir.file("games.pgn")}, 2,
         "zarn-annotate: --margins takes three rising hundredths of a point A,B,C (1..100), not 10,20,101"},
        {{"--format", "xml", dir.file("games.pgn")}, 2, "zarn-annotate: --format takes eval, text or both, not xml"},
        {{"--side", "red", dir.file("games.pgn")}, 2, "zarn-annotate: --side takes white, black or both, not red"},
        {{"--range", "3-2", dir.file("games.pgn")}, 2, "zarn-annotate: --range takes A-B, not 3-2"},
        {{"--frobnicate", dir.file("games.pgn")}, 2, "zarn-annotate: unknown option --frobnicate"},
        {{}, 2, "zarn-annotate: no file of games given"},
        {{"--depth"}, 2, "zarn-annotate: --depth needs a value"},
        {{"--book", dir.file("missing.bin"), dir.file("games.pgn")}, 1,
         "zarn-annotate: cannot open the book " + dir.file("missing.bin") + ": no such file"},
        {{"--book", dir.file("folder"), dir.file("games.pgn")}, 1,
         "zarn-annotate: cannot open the book " + dir.file("folder") + ": not a regular file"},
        {{"--bogus"}, 2, "zarn-annotate: unknown option --bogus"},
        {{"--bogus", dir.file("games.pgn")}, 2, "zarn-annotate: unknown option --bogus"},
        {{"--svg", dir.file("games.pgn"), dir.file("games.pgn")}, 1,
         "zarn-annotate: " + dir.file("games.pgn") + " is not a folder"},
        {{"--summary", dir.file("games.pgn"), dir.file("games.pgn")}, 1,
         "zarn-annotate: " + dir.file("games.pgn") + " and " + dir.file("games.pgn") +
             " are the same file: nothing is written"},
        {{"--tables", dir.file("folder"), dir.file("games.pgn")}, 1,
         "zarn-annotate: no usable tablebases in " + dir.file("folder")},
    };
    for (const Case& c : cases) {
        const Outcome run = annotate(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.firstErrorLine;
        EXPECT_EQ(run.out, "") << c.firstErrorLine;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstErrorLine);
        if (c.status == 2) {
            EXPECT_NE(run.err.find("Try 'zarn-annotate --help'."), std::string::npos);
        }
    }
    EXPECT_EQ(readFile(dir.file("games.pgn")), blunderGame) << "the games are left as they were";
    const Outcome help = annotate(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: zarn-annotate [options] GAMES.pgn > ANNOTATED.pgn\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const Outcome version = annotate(dir, {"--version", dir.file("games.pgn")});
    EXPECT_EQ(version.status, 0);
    const std::size_t firstLineEnd = version.out.find('\n') + 1;
    EXPECT_TRUE(std::regex_match(version.out.substr(0, firstLineEnd), std::regex(R"(zarn-annotate \(release \d+\.\d+\.\d+\)\n)")))
        << version.out;
    EXPECT_EQ(version.out.substr(firstLineEnd), std::string(CopyrightLine) + "\n" + LicenceNotice + "\n");
    EXPECT_EQ(version.err, "");
}

// An output that is an input, or another output, by any name (the same
// path, a hard or a symbolic link): the run is refused before anything is
// written, and every file is left as it was.
TEST(Annotate, AnOutputOnAnInputIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* what;
        std::function<void(const ScratchDir&)> make;
        std::vector<std::string> options;
        std::string appendTo;  // standard output appended to this file of dir; empty: a file of its own
        std::string clash;     // the two names of the message
    } cases[] = {
        {"standard output appended to the games", [](const ScratchDir&) {}, {}, "games.pgn",
         "games.pgn and standard output"},
        {"standard output into a link to the games",
         [](const ScratchDir& dir) { ASSERT_EQ(link(dir.file("games.pgn").c_str(), dir.file("hard.pgn").c_str()), 0); },
         {}, "hard.pgn", "games.pgn and standard output"},
        {"a graph that is the games",
         [](const ScratchDir& dir) {
             mkdir(dir.file("svg").c_str(), 0755);
             ASSERT_EQ(link(dir.file("games.pgn").c_str(), dir.file("svg/game-1.svg").c_str()), 0);
         },
         {"--svg", "svg"}, "", "games.pgn and svg/game-1.svg"},
        {"a graph that links to the games",
         [](const ScratchDir& dir) {
             mkdir(dir.file("svg").c_str(), 0755);
             ASSERT_EQ(symlink(dir.file("games.pgn").c_str(), dir.file("svg/game-1.svg").c_str()), 0);
         },
         {"--svg", "svg"}, "", "games.pgn and svg/game-1.svg"},
        {"the summary into standard output",
         [](const ScratchDir& dir) { dir.write("out.pgn", "earlier games\n"); }, {"--summary", "out.pgn"}, "out.pgn",
         "standard output and out.pgn"},
        {"the summary over the book",
         [](const ScratchDir& dir) {
             buildBookIn(dir, fiveGames());
             dir.write("games.pgn", blunderGame);
         }, {"--book", "ZarnBook.bin", "--summary", "ZarnBook.bin"}, "",
         "ZarnBook.bin and ZarnBook.bin"},
        {"a graph over the summary",
         [](const ScratchDir& dir) {
             mkdir(dir.file("svg").c_str(), 0755);
             dir.write("summary.txt", "earlier summary\n");
             ASSERT_EQ(symlink(dir.file("summary.txt").c_str(), dir.file("svg/game-1.svg").c_str()), 0);
         },
         {"--svg", "svg", "--summary", "summary.txt"}, "", "summary.txt and svg/game-1.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.write("games.pgn", blunderGame);
        c.make(dir);
        std::map<std::string, std::string> before;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            if (entry.is_regular_file()) before[entry.path()] = readFile(entry.path());
        // Names as given, relative to the working folder of the run.
        std::vector<std::string> args = {"--depth", "1", "--quiet"};
        for (const std::string& option : c.options) args.push_back(option);
        args.push_back("games.pgn");
        const Outcome run = runInFolder(dir, args, c.appendTo.empty() ? "" : dir.file(c.appendTo));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "zarn-annotate: " + c.clash + " are the same file: nothing is written\n");
        for (const auto& [path, text] : before) EXPECT_EQ(readFile(path), text) << path;
    }
}

// A run that finds nothing to do, or cannot write, says why; the summary
// is not touched before every input has been checked.
TEST(Annotate, EveryFailureAndEmptyRunIsSaid) {
    ScratchDir dir;
    dir.write("games.pgn", blunderGame);
    dir.write("empty.pgn", "");
    mkdir(dir.file("folder").c_str(), 0755);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string error;  // the whole of standard error
    } cases[] = {
        {{"--range", "5-9", dir.file("games.pgn")}, 0,
         "zarn-annotate: " + dir.file("games.pgn") + " holds 1 game, none from game 5 on\n"},
        {{"--range", "2-", dir.file("games.pgn")}, 0,
         "zarn-annotate: " + dir.file("games.pgn") + " holds 1 game, none from game 2 on\n"},
        {{dir.file("empty.pgn")}, 0, "zarn-annotate: no games in " + dir.file("empty.pgn") + "\n"},
        {{"--summary", "/dev/full", dir.file("games.pgn")}, 1,
         "zarn-annotate: cannot write the summary /dev/full: No space left on device\n"},
        {{"--summary", dir.file("summary.txt"), "--book", dir.file("missing.bin"), dir.file("games.pgn")}, 1,
         "zarn-annotate: cannot open the book " + dir.file("missing.bin") + ": no such file\n"},
        {{"--summary", dir.file("summary.txt"), "--tables", dir.file("folder"), dir.file("games.pgn")}, 1,
         "zarn-annotate: no usable tablebases in " + dir.file("folder") + "\n"},
    };
    for (const auto& c : cases) {
        dir.write("summary.txt", "the earlier summary\n");
        std::vector<std::string> args = {"--depth", "1", "--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = annotate(dir, args);
        EXPECT_EQ(run.status, c.status) << c.error;
        EXPECT_EQ(run.err, c.error);
        EXPECT_EQ(readFile(dir.file("summary.txt")), "the earlier summary\n") << c.error;
    }
    const Outcome svg = annotate(dir, {"--depth", "1", "--quiet", "--svg", "/proc/self", dir.file("games.pgn")});
    EXPECT_EQ(svg.status, 1);
    EXPECT_NE(svg.err.find("zarn-annotate: cannot write /proc/self/game-1.svg: "), std::string::npos) << svg.err;
}

// pgn-extract, an independent PGN reader, or an empty text when it is not installed.
std::string independentReader() {
    for (const char* path : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

// pgn-extract, an independent reader, takes the annotated games without a
// complaint and finds the same games and moves as in the input.
TEST(Annotate, IndependentReaderAgrees) {
    const std::string reader = independentReader();
    if (reader.empty()) GTEST_SKIP() << "pgn-extract is missing (apt-get install pgn-extract)";
    ScratchDir dir;
    dir.write("games.pgn",
              std::string(blunderGame) + threeGames +
                  "\n\n[Event \"Mate\"]\n[SetUp \"1\"]\n"
                  "[FEN \"8/1p3Qb1/p5pk/P1p1p1p1/1P2P1P1/2P1N2n/5P1P/4qB1K w - - 0 1\"]\n"
                  "[Result \"1-0\"]\n\n1. Nf5+ gxf5 2. Qh5# 1-0\n");
    const Outcome annotated = annotate(dir, {"--depth", "4", "--quiet", dir.file("games.pgn")});
    ASSERT_EQ(annotated.status, 0) << annotated.err;
    dir.write("annotated.pgn", annotated.out);
    // The main lines alone, with a ply count, of the input and of the output.
    const auto mainLines = [&](const std::string& file) {
        return runProgram(dir, reader, {"-s", "--plycount", "-C", "-N", "-V", file});
    };
    const Outcome original = mainLines(dir.file("games.pgn"));
    const Outcome again = mainLines(dir.file("annotated.pgn"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(countOf(again.out, std::regex(R"(\[PlyCount ")")), 5) << again.out;
    EXPECT_EQ(again.out, original.out);
}

// Scores as [%eval] commands, which GUIs and databases read: each move
// keeps one, however often the game is annotated, when the earlier scores
// are replaced; notes beside them stay; pgn-extract reads the result.
TEST(Annotate, EvalCommandsReplaceEarlierScores) {
    ScratchDir dir;
    dir.write("games.pgn",
              "[Event \"Scored\"]\n[Result \"*\"]\n\n"
              "1. e4 {+0.10/11 0.6} e5 {[%eval 0.25] a solid reply} 2. Qh5 {(0.35)} Nc6 {a note} "
              "3. Qxe5+ Qe7 4. Nf3 a6 *\n");
    const std::vector<std::string> evalOnly{"--depth", "4", "--quiet", "--format", "eval", "--replace-scores"};
    std::vector<std::string> args = evalOnly;
    args.push_back(dir.file("games.pgn"));
    const Outcome once = annotate(dir, args);
    ASSERT_EQ(once.status, 0) << once.err;
    const std::string mainLine = withoutVariations(moveTexts(once.out).at(0));
    const std::regex eval(R"(\[%eval (-?\d+\.\d\d|#-?\d+)\])");
    EXPECT_EQ(countOf(mainLine, eval), 8) << "one score per move: " << mainLine;
    EXPECT_EQ(countOf(mainLine, std::regex(R"(/\d+\})")), 0) << "no engine text: " << mainLine;
    EXPECT_EQ(mainLine.find("+0.10/11"), std::string::npos) << mainLine;
    EXPECT_EQ(mainLine.find("(0.35)"), std::string::npos) << mainLine;
    EXPECT_NE(mainLine.find("{a solid reply}"), std::string::npos) << mainLine;
    EXPECT_NE(mainLine.find("{a note}"), std::string::npos) << mainLine;
    // White's hung queen: far below zero from White's side.
    EXPECT_TRUE(std::regex_search(mainLine, std::regex(R"(3\. Qxe5\+ \$4 \{\[%eval -[5-9]\.\d\d\]\})"))) << mainLine;

    // Annotated again, the game comes out the same: nothing stacks.
    dir.write("once.pgn", once.out);
    args = evalOnly;
    args.push_back(dir.file("once.pgn"));
    const Outcome twice = annotate(dir, args);
    ASSERT_EQ(twice.status, 0) << twice.err;
    // (The engine's lines are kept as the game's own variations.)
    const auto scoresOnly = [](const std::string& moves) {
        return std::regex_replace(withoutVariations(moves), std::regex(" +"), " ");
    };
    EXPECT_EQ(scoresOnly(moveTexts(twice.out).at(0)), scoresOnly(mainLine));

    // Both forms by default, the engine's text first.
    const Outcome both = runProgram(dir, ZARN_ANNOTATE, {"--depth", "4", "--quiet", dir.file("games.pgn")});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_TRUE(std::regex_search(moveTexts(both.out).at(0),
                                  std::regex(R"(1\. e4 \{\+0\.10/11 0\.6\} \{[+-]?\d\.\d\d/4 \[%eval -?\d\.\d\d\]\})")))
        << both.out;

    const std::string reader = independentReader();
    if (reader.empty()) GTEST_SKIP() << "pgn-extract is missing (apt-get install pgn-extract)";
    const Outcome read = runProgram(dir, reader, {"-s", "--plycount", "-V", dir.file("once.pgn")});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.err, "");
    EXPECT_NE(read.out.find("[PlyCount \"8\"]"), std::string::npos) << read.out;
    std::string flat = read.out;  // pgn-extract wraps its lines where it likes
    for (char& c : flat) c = c == '\n' ? ' ' : c;
    EXPECT_EQ(countOf(withoutVariations(flat), std::regex(R"(\[%eval +(-?\d+\.\d\d|#-?\d+) *\])")), 8) << read.out;
}

// A move in a position long decided that keeps it decided gets no mark:
// Fischer's 32... b5 against Byrne (New York 1956), a slower win than the
// engine's line, is searched at the default depth and left unmarked.
TEST(Annotate, AWinningMoveInAWonPositionIsNoMistake) {
    ScratchDir dir;
    const Outcome run = runProgram(dir, ZARN_ANNOTATE,
                                   {"--range", "2", "--moves", "32-32", "--side", "black", "--quiet",
                                    std::string(ZARN_DATA_DIR) + "/annotate/real-games.pgn"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string moves = withoutVariations(moveTexts(run.out).at(0));
    ASSERT_NE(run.out.find("[Black \"Fischer, Robert James\"]"), std::string::npos) << run.out;
    EXPECT_TRUE(std::regex_search(moves, std::regex(R"(32\. Qb8 b5 \{-\d+\.\d\d/12 \[%eval -\d+\.\d\d\]\})")))
        << moves;
}

// A Chess960 game (king f1, rooks e1 and g1) is searched as one: castling
// comes out as O-O and O-O-O in the game, the variations it had and the
// engine's lines, its Variant and FEN tags as they were; the engine reads
// its own output back unchanged, and so does pgn-extract when installed.
TEST(Annotate, Chess960CastlingIsWrittenInSanAndReadsBack) {
    ScratchDir dir;
    dir.write("games.pgn", readFile(std::string(ZARN_DATA_DIR) + "/chess960.pgn"));
    const Outcome run = annotate(dir, {"--depth", "4", "--quiet", dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("[Variant \"Chess960\"]\n[SetUp \"1\"]\n"
                           "[FEN \"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1\"]\n\n"),
              std::string::npos)
        << run.out;
    const Lines texts = moveTexts(run.out);
    ASSERT_EQ(texts.size(), 1u) << run.out;
    const std::string& t = texts[0];
    EXPECT_TRUE(std::regex_search(withoutVariations(t), std::regex(R"(1\.\.\. O-O (\$\d+ )?\{[^}]*/4\})"))) << t;
    EXPECT_TRUE(std::regex_search(withoutVariations(t), std::regex(R"(5\. O-O-O (\$\d+ )?\{[^}]*/4\})"))) << t;
    EXPECT_NE(t.find("4. Be2 O-O-O)"), std::string::npos) << t;
    EXPECT_NE(t.find("(5. O-O e6)"), std::string::npos) << t;
    EXPECT_EQ(countOf(withoutVariations(t), scoreComment), 14) << t;
    // No castling as the king taking a rook, in SAN or in coordinates.
    EXPECT_EQ(countOf(t, std::regex(R"(\bKx[eg][18]\b|\b[a-h][18][a-h][18]\b)")), 0) << t;

    // Read back with no move chosen, the annotated game comes out as it went in.
    dir.write("annotated.pgn", run.out);
    const Outcome again = annotate(dir, {"--moves", "500-600", "--quiet", dir.file("annotated.pgn")});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, run.out);

    const std::string reader = independentReader();
    if (reader.empty()) GTEST_SKIP() << "pgn-extract is missing (apt-get install pgn-extract)";
    const auto mainLine = [&](const std::string& file) {
        return runProgram(dir, reader, {"-s", "--plycount", "-C", "-N", "-V", file});
    };
    const Outcome original = mainLine(dir.file("games.pgn"));
    const Outcome annotated = mainLine(dir.file("annotated.pgn"));
    EXPECT_EQ(annotated.status, 0);
    EXPECT_EQ(annotated.err, "");
    EXPECT_NE(annotated.out.find("[PlyCount \"14\"]"), std::string::npos) << annotated.out;
    EXPECT_EQ(annotated.out, original.out);
    // Variations and comments too, not only the main line.
    const Outcome whole = runProgram(dir, reader, {"-s", dir.file("annotated.pgn")});
    EXPECT_EQ(whole.err, "");
}

// The book holds standard chess: the moves it would mark in a standard
// game are searched in a Chess960 game from the same squares.
TEST(Annotate, NoBookMovesInAChess960Game) {
    ScratchDir dir;
    buildBookIn(dir, fiveGames());
    dir.write("games.pgn", "[Event \"?\"]\n[Variant \"Chess960\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nf6 3. Nxe5 *\n");
    const Outcome run =
        annotate(dir, {"--depth", "3", "--quiet", "--book", dir.file("ZarnBook.bin"), dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = moveTexts(run.out).at(0);
    EXPECT_EQ(text.find("{book}"), std::string::npos) << text;
    EXPECT_EQ(countOf(withoutVariations(text), scoreComment), 5) << text;
}

}  // namespace
