// SPDX-License-Identifier: GPL-3.0-or-later
// zarn-annotate: a file of games analysed move by move, written back as PGN
// on standard output with the engine's scores, marks for the weaker moves
// and the better lines as variations; optionally an evaluation graph per
// game and a table per player. Each game's output depends only on the game
// and the options: the tables are cleared between games, each game is
// searched by one thread (more threads annotate more games at once), and
// with a depth limit (the default) every run writes the same bytes.
//
//   zarn-annotate [options] GAMES.pgn > ANNOTATED.pgn     (--help lists the options)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "common/game_state.h"
#include "common/settings.h"
#include "pgn/pgn.h"
#include "platform/console_out.h"
#include "platform/files.h"
#include "search/init.h"
#include "search/parallel.h"
#include "search/tt.h"
#include "search/values.h"
#include "shell/command_line.h"
#include "shell/config.h"
#include "tablebase/probe.h"
#include "tools/annotate_game.h"
#include "tools/annotate_svg.h"
#include "tools/version.h"

namespace {

constexpr const char* Usage =
    "usage: zarn-annotate [options] GAMES.pgn > ANNOTATED.pgn\n"
    "Analyses every game of GAMES.pgn and writes it back as PGN with the engine's\n"
    "score after each move ({+0.35/14 [%eval 0.35]}: pawns from White's side /\n"
    "depth; mates as #5 or #-3), a NAG for each move that loses chances, and the\n"
    "engine's line as a variation.\n"
    "\n"
    "  --depth N          search each position to depth N (1..60, default 12)\n"
    "  --time SECONDS     search each position this long instead\n"
    "  --threads N        annotate N games at once (1..8, default 1), each game\n"
    "                     searched by one thread: the output is the same for any N\n"
    "  --hash MB          transposition table size (8..1024, default 64)\n"
    "  --moves FROM-TO    annotate only these move numbers (FROM- for all from FROM)\n"
    "  --side SIDE        annotate only white's, black's or both sides' moves\n"
    "  --player NAME      annotate only the games and moves of the player NAME\n"
    "  --margins A,B,C    lost expected score, in hundredths of a point, for ?! ($6),\n"
    "                     ? ($2) and ?? ($4) (default 10,20,30)\n"
    "  --format FORMAT    scores as eval ([%eval 0.35]), text (+0.35/14) or both\n"
    "                     (default both)\n"
    "  --replace-scores   take out the scores already on the annotated moves\n"
    "  --range A-B        annotate only games A to B of the file (1-based)\n"
    "  --book FILE        mark moves found in the opening book FILE as {book}\n"
    "  --tables DIR       use the endgame tablebases in DIR\n"
    "  --svg DIR          write an evaluation graph of each game to DIR/game-N.svg\n"
    "  --summary FILE     write a table of each player's losses to FILE (- for\n"
    "                     standard error)\n"
    "  --quiet            no progress line on standard error\n"
    "  --help             this text\n"
    "  --version          the release\n"
    "No output may be an input or another output (the file of games, the book,\n"
    "standard output, the graphs, the summary): such a run is refused.\n";

// "zarn-annotate: ..." and the usage hint; exit status 2.
int badOption(const std::string& message) {
    std::fprintf(stderr, "zarn-annotate: %s\nTry 'zarn-annotate --help'.\n", message.c_str());
    return 2;
}

bool readInt(const std::string& text, long lowest, long highest, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || value < lowest || value > highest || !(text[0] >= '0' && text[0] <= '9'))
        return false;
    *out = int(value);
    return true;
}

// "A-B", "A-" (to the end) or "A"; 1-based and A <= B.
bool readSpan(const std::string& text, int* from, int* to) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return readInt(text, 1, 1 << 30, from) && (*to = *from, true);
    if (!readInt(text.substr(0, dash), 1, 1 << 30, from)) return false;
    if (dash + 1 == text.size()) {
        *to = 1 << 30;
        return true;
    }
    return readInt(text.substr(dash + 1), 1, 1 << 30, to) && *from <= *to;
}

struct Options {
    AnnotateOptions annotate;
    bool timeGiven = false, depthGiven = false;
    int threads = 1;
    int hashMb = 64;
    int firstGame = 1, lastGame = 1 << 30;
    std::string bookPath, tablesDir, svgDir, summaryPath, gamesPath;
    bool quiet = false;
};

// Reads the command line; 0 to go on, else the exit status (help 0, bad 2).
int readOptions(int argc, char** argv, Options& o, bool* help, bool* version) {
    *help = *version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            *help = true;
            return 0;
        }
        if (word == "--version") {
            *version = true;
            return 0;
        }
        if (word == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (word == "--replace-scores") {
            o.annotate.replaceScores = true;
            continue;
        }
        if (word.rfind("--", 0) != 0) {
            if (!o.gamesPath.empty()) return badOption("one file of games only, not also " + std::string(argv[i]));
            o.gamesPath = argv[i];
            continue;
        }
        static const char* const valued[] = {"--time",  "--depth", "--threads", "--hash", "--moves",  "--range",
                                             "--side",  "--player", "--margins", "--book", "--tables", "--svg",
                                             "--summary", "--format"};
        if (std::find(std::begin(valued), std::end(valued), word) == std::end(valued))
            return badOption("unknown option " + word);
        if (i + 1 >= argc) return badOption(word + " needs a value");
        const std::string value = argv[++i];
        AnnotateOptions& a = o.annotate;
        if (word == "--time") {
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(seconds >= 0.01 && seconds <= 36000))
                return badOption("--time takes seconds from 0.01 to 36000, not " + value);
            a.timeCs = int(std::lround(seconds * 100));
            o.timeGiven = true;
        } else if (word == "--depth") {
            if (!readInt(value, 1, MaxDepthPlies, &a.depth))
                return badOption("--depth takes 1 to " + std::to_string(MaxDepthPlies) + ", not " + value);
            o.depthGiven = true;
        } else if (word == "--threads") {
            if (!readInt(value, 1, MaxSearchThreads, &o.threads))
                return badOption("--threads takes 1 to " + std::to_string(MaxSearchThreads) + ", not " + value);
        } else if (word == "--hash") {
            if (!readInt(value, MinHashMegabytes, MaxHashMegabytes, &o.hashMb))
                return badOption("--hash takes " + std::to_string(MinHashMegabytes) + " to " +
                                 std::to_string(MaxHashMegabytes) + " MB, not " + value);
        } else if (word == "--moves") {
            if (!readSpan(value, &a.fromMove, &a.toMove)) return badOption("--moves takes FROM-TO, not " + value);
        } else if (word == "--range") {
            if (!readSpan(value, &o.firstGame, &o.lastGame)) return badOption("--range takes A-B, not " + value);
        } else if (word == "--side") {
            if (value != "white" && value != "black" && value != "both")
                return badOption("--side takes white, black or both, not " + value);
            a.sides[White] = value != "black";
            a.sides[Black] = value != "white";
        } else if (word == "--player") {
            if (value.empty()) return badOption("--player needs a name");
            a.player = value;
        } else if (word == "--margins") {
            int m[3];
            const std::size_t c1 = value.find(','), c2 = c1 == std::string::npos ? c1 : value.find(',', c1 + 1);
            if (c2 == std::string::npos || !readInt(value.substr(0, c1), 1, 100, &m[0]) ||
                !readInt(value.substr(c1 + 1, c2 - c1 - 1), 1, 100, &m[1]) ||
                !readInt(value.substr(c2 + 1), 1, 100, &m[2]) || !(m[0] < m[1] && m[1] < m[2]))
                return badOption("--margins takes three rising hundredths of a point A,B,C (1..100), not " + value);
            for (int k = 0; k < 3; ++k) a.margins[k] = m[k] * 10;  // per mille
        } else if (word == "--format") {
            if (value != "eval" && value != "text" && value != "both")
                return badOption("--format takes eval, text or both, not " + value);
            a.format = value == "eval" ? ScoreFormat::Eval : value == "text" ? ScoreFormat::Text : ScoreFormat::Both;
        } else if (word == "--book") {
            o.bookPath = value;
        } else if (word == "--tables") {
            o.tablesDir = value;
        } else if (word == "--svg") {
            o.svgDir = value;
        } else if (word == "--summary") {
            o.summaryPath = value;
        } else {
            return badOption("unknown option " + word);
        }
    }
    if (o.timeGiven && o.depthGiven) return badOption("--time and --depth exclude each other");
    if (o.timeGiven) o.annotate.depth = 0;
    if (o.gamesPath.empty()) return badOption("no file of games given");
    return 0;
}

// Opens the games without blocking on a FIFO or device: only a regular file is read.
std::FILE* openGames(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "zarn-annotate: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "zarn-annotate: %s is not a regular file\n", path.c_str());
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "r");
    if (!file) close(fd);
    return file;
}

// The engine's text (tablebase messages) goes to standard error: standard
// output carries the games alone.
void toStandardError(void*, const char* text, std::size_t length) { std::fwrite(text, 1, length, stderr); }
void flushStandardError(void*) { std::fflush(stderr); }
const OutputSink engineTextSink{toStandardError, flushStandardError, nullptr};

bool prepareEngine(Options& o) {
    setOutputSink(&engineTextSink);
    setDefaultSettings();
    // Each game is searched by one thread; more threads annotate more games
    // at once (see Workers), so that the output is the same for any number.
    o.annotate.search.threads = 1;
    settings.ttMask = ttMaskForMegabytes(o.hashMb);
    if (!initEngineTables(settings) || startSearchThreads(1) < 1) {
        std::fprintf(stderr, "zarn-annotate: not enough memory for the search tables\n");
        return false;
    }
    if (!o.tablesDir.empty()) {
        settings.tablebasePath = o.tablesDir;
        initTablebases();
        if (tablebaseMaxPieces <= 0) {
            std::fprintf(stderr, "zarn-annotate: no usable tablebases in %s\n", o.tablesDir.c_str());
            return false;
        }
    }
    return true;
}

bool prepareSvgFolder(const std::string& dir) {
    std::string error;
    if (makeFolders(dir, &error)) return true;
    std::fprintf(stderr, "zarn-annotate: %s\n", error.c_str());
    return false;
}

// DIR/game-N.svg: the graph of game N of the file.
std::string svgPath(const std::string& dir, int game) { return dir + "/game-" + std::to_string(game) + ".svg"; }

bool writeFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

// ------------------------------------------------------------ progress

std::string duration(double seconds) {
    const long s = std::lround(seconds);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, s / 60 % 60);
    else if (s >= 60)
        std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lds", s);
    return text;
}

struct Progress {
    bool quiet = false;
    bool terminal = false;  // one line rewritten in place; otherwise a line per game
    int game = 0, games = 0;
    int shownGame = 0;
    long movesDone = 0, movesTotal = 0;
    std::uint32_t startMs = 0;

    static void beforeMove(void* context, int moveNumber, int side) {
        auto& p = *static_cast<Progress*>(context);
        const bool firstOfGame = p.game != p.shownGame;
        p.shownGame = p.game;
        if (!p.quiet && (p.terminal || firstOfGame)) {
            const double elapsed = (gameClockMs() - p.startMs) / 1000.0;
            std::string left = "";
            if (p.movesDone > 0 && p.movesTotal >= p.movesDone)
                left = ", about " + duration(elapsed / p.movesDone * (p.movesTotal - p.movesDone)) + " left";
            std::fprintf(stderr, "%sgame %d of %d, move %d%s%s%s", p.terminal ? "\r" : "", p.game, p.games,
                         moveNumber, side == White ? "." : "...", left.c_str(), p.terminal ? "\033[K" : "\n");
            std::fflush(stderr);
        }
        ++p.movesDone;
    }

    // A game annotated by a worker process: a line per game.
    void gameDone(int n, int moves) {
        movesDone += moves;
        if (quiet) return;
        const double elapsed = (gameClockMs() - startMs) / 1000.0;
        std::string left = "";
        if (movesDone > 0 && movesTotal >= movesDone)
            left = ", about " + duration(elapsed / movesDone * (movesTotal - movesDone)) + " left";
        std::fprintf(stderr, "%sgame %d of %d done%s%s", terminal ? "\r" : "", n, games, left.c_str(),
                     terminal ? "\033[K" : "\n");
        std::fflush(stderr);
    }
};

// ------------------------------------------------------------ summary

struct PlayerTotals {
    long moves = 0;
    long loss = 0;  // centipawns
    int marks[3] = {};  // ?!, ?, ??
};

void addToSummary(std::map<std::string, PlayerTotals>& table, const PgnGame& game, const GameReport& report) {
    for (const MoveVerdict& m : report.moves) {
        const std::string* name = findTag(game, m.side == White ? "White" : "Black");
        PlayerTotals& t = table[name && !name->empty() ? *name : "?"];
        ++t.moves;
        t.loss += m.loss;
        if (m.nag == NagDubious) ++t.marks[0];
        if (m.nag == NagMistake) ++t.marks[1];
        if (m.nag == NagBlunder) ++t.marks[2];
    }
}

bool writeSummary(std::FILE* f, const std::map<std::string, PlayerTotals>& table) {
    std::fprintf(f, "%-32s %6s %9s %5s %5s %5s\n", "Player", "Moves", "Avg loss", "?!", "?", "??");
    for (const auto& [name, t] : table)
        std::fprintf(f, "%-32s %6ld %9.1f %5d %5d %5d\n", name.c_str(), t.moves,
                     t.moves ? double(t.loss) / t.moves : 0.0, t.marks[0], t.marks[1], t.marks[2]);
    return std::fflush(f) == 0 && !std::ferror(f);
}

// Whether the game is one of those chosen by --player (any game without it).
bool playerPlays(const PgnGame& game, const std::string& player) {
    return player.empty() || playsSide(game, player, White) || playsSide(game, player, Black);
}

// First pass: the number of games, how many of the range the player plays
// in, and the moves the chosen games will have searched (for the time
// estimate).
void countGames(std::FILE* file, const Options& o, Progress& progress, int* playersGames) {
    PgnReader reader = pgnFileReader(file);
    PgnGame game;
    int n = 0;
    *playersGames = 0;
    while (true) {
        const bool inRange = n + 1 >= o.firstGame && n + 1 <= o.lastGame;
        if (!readPgnGame(reader, game, inRange)) break;
        ++n;
        if (inRange && playerPlays(game, o.annotate.player)) {
            ++*playersGames;
            progress.movesTotal += movesToAnnotate(game, o.annotate);
        }
    }
    progress.games = n;
}

// ------------------------------------------------------------ games at once

// Reads the games of the range and calls `take(n, game, rank)` for each game
// to be written (in the range and, with --player, of the player), its rank
// 0-based among them, until `take` returns false. `noted` hears each game's
// reading notes.
template <class Take, class Noted>
void forEachWrittenGame(std::FILE* file, const Options& o, Noted noted, Take take) {
    PgnReader reader = pgnFileReader(file);
    PgnGame game;
    int rank = 0;
    for (int n = 1; n <= o.lastGame; ++n) {
        const bool chosen = n >= o.firstGame;
        if (!readPgnGame(reader, game, chosen)) break;
        noted(n, game);
        if (!chosen || !playerPlays(game, o.annotate.player)) continue;
        if (!take(n, game, rank++)) break;
    }
}

// With --threads N, N worker processes annotate the games at once, worker k
// the games whose rank is k modulo N, each as a run with one thread would:
// the tables are cleared for each game and nothing else is carried from one
// game to the next, so the output is the same bytes whatever N. A worker
// writes the graphs of its games and sends each game through its pipe: the
// PGN text and the verdicts for the summary.
struct Workers {
    int count = 0;
    int pipes[MaxSearchThreads] = {};  // read ends, in the parent
    pid_t pids[MaxSearchThreads] = {};
};

bool writeBytes(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w, n -= std::size_t(w);
    }
    return true;
}

bool readBytes(int fd, void* data, std::size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r, n -= std::size_t(r);
    }
    return true;
}

// A game through a pipe: three counts (text bytes, verdicts, plies), a
// failure flag, the text and the verdicts as they lie in memory (the two
// ends are the same program).
struct GameHeader {
    std::uint64_t textBytes = 0;
    std::uint32_t verdicts = 0;
    std::int32_t plies = 0;
    std::int32_t failed = 0;
};
constexpr std::uint32_t MostVerdicts = 1 << 16;  // more than a game's plies

bool sendGame(int fd, const std::string& text, const GameReport& report, bool failed) {
    GameHeader h;
    h.textBytes = text.size();
    h.verdicts = std::uint32_t(report.moves.size());
    h.plies = report.plies;
    h.failed = failed;
    return writeBytes(fd, &h, sizeof h) && writeBytes(fd, text.data(), text.size()) &&
           writeBytes(fd, report.moves.data(), report.moves.size() * sizeof(MoveVerdict));
}

bool receiveGame(int fd, std::string& text, GameReport& report, bool* failed) {
    GameHeader h;
    if (!readBytes(fd, &h, sizeof h) || h.verdicts > MostVerdicts) return false;
    text.resize(h.textBytes);
    report.moves.resize(h.verdicts);
    report.plies = h.plies;
    *failed = h.failed != 0;
    return readBytes(fd, text.data(), text.size()) &&
           readBytes(fd, report.moves.data(), report.moves.size() * sizeof(MoveVerdict));
}

// The graph of game n, or a message on standard error; false when it could not be written.
bool writeGraph(const Options& o, int n, const PgnGame& game, const GameReport& report) {
    if (o.svgDir.empty()) return true;
    const std::string path = svgPath(o.svgDir, n);
    if (writeFile(path, evaluationGraph(game, report))) return true;
    std::fprintf(stderr, "\nzarn-annotate: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// Worker k's life: its games annotated and sent, then the end of the process.
[[noreturn]] void runWorker(const Options& o, int k, int workers, int fd) {
    std::FILE* games = openGames(o.gamesPath);
    bool sent = games != nullptr;
    if (games) {
        forEachWrittenGame(games, o, [](int, const PgnGame&) {}, [&](int n, PgnGame& game, int rank) {
            if (rank % workers != k) return true;
            const GameReport report = annotateGame(game, o.annotate, {});
            const bool graphed = writeGraph(o, n, game, report);
            sent = sendGame(fd, writePgnGame(game), report, !graphed);
            return sent;
        });
        std::fclose(games);
    }
    close(fd);
    _exit(sent ? 0 : 1);
}

// Starts min(threads, games) workers; none when there is one game or one thread.
bool startWorkers(const Options& o, int gamesToWrite, Workers& w) {
    const int count = std::min(o.threads, gamesToWrite);
    if (count < 2) return true;
    std::fflush(nullptr);
    for (int k = 0; k < count; ++k) {
        int ends[2];
        if (pipe(ends) != 0) return false;
        const pid_t pid = fork();
        if (pid < 0) {
            close(ends[0]), close(ends[1]);
            return false;
        }
        if (pid == 0) {
            close(ends[0]);
            for (int j = 0; j < w.count; ++j) close(w.pipes[j]);
            runWorker(o, k, count, ends[1]);
        }
        close(ends[1]);
        w.pipes[w.count] = ends[0];
        w.pids[w.count++] = pid;
    }
    return true;
}

// Closes the pipes and waits for every worker; false when one failed.
bool endWorkers(Workers& w) {
    bool allWell = true;
    for (int k = 0; k < w.count; ++k) {
        close(w.pipes[k]);
        int status = 0;
        while (waitpid(w.pids[k], &status, 0) < 0 && errno == EINTR) {
        }
        allWell &= WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    w.count = 0;
    return allWell;
}

// Every output against every input and each other, before anything is
// written: standard output (when it is a file), the summary and the graphs
// that exist already (a missing one is no file yet, and each has a name of
// its own) against the games, the book and each other.
bool outputsAreApart(const Options& o, std::FILE* games, int lastChosen) {
    std::vector<ProgramFile> files{{o.gamesPath, identityOfDescriptor(fileno(games)), false},
                                   {"standard output", identityOfDescriptor(STDOUT_FILENO), true}};
    if (!o.bookPath.empty()) files.push_back({o.bookPath, identityOfPath(o.bookPath), false});
    if (o.summaryPath == "-")
        files.push_back({"standard error", identityOfDescriptor(STDERR_FILENO), true});
    else if (!o.summaryPath.empty())
        files.push_back({o.summaryPath, identityOfPath(o.summaryPath), true});
    if (!o.svgDir.empty())
        for (int n = o.firstGame; n <= lastChosen; ++n) {
            const std::string path = svgPath(o.svgDir, n);
            const FileIdentity identity = identityOfPath(path);
            if (identity.regular) files.push_back({path, identity, true});
        }
    const std::string clash = fileClash(files);
    if (clash.empty()) return true;
    std::fprintf(stderr, "zarn-annotate: %s: nothing is written\n", clash.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool help = false, version = false;
    if (const int status = readOptions(argc, argv, o, &help, &version)) return status;
    if (help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (version) {
        printProgramVersion("zarn-annotate", releaseVersion);
        return 0;
    }

    // Every input is opened and checked before any output is touched.
    std::FILE* games = openGames(o.gamesPath);
    if (!games) return 1;
    BookFile book;
    PolyglotBook polyglot;
    if (!o.bookPath.empty()) {
        // The annotator only reads the book: another user's book serves as
        // well. Its format is told by its contents.
        std::string problem;
        const BookFormat format = bookFormatOf(o.bookPath.c_str(), &problem);
        if (format == BookFormat::Polyglot) {
            if (!polyglotOpen(polyglot, o.bookPath.c_str(), &problem)) {
                std::fprintf(stderr, "zarn-annotate: cannot open the book %s: %s\n", o.bookPath.c_str(), problem.c_str());
                return 1;
            }
            o.annotate.polyglot = &polyglot;
        } else if (format == BookFormat::Zarn) {
            FileOpen opened = FileOpen::Failed;
            if (!bookFileOpen(book, o.bookPath.c_str(), BookAccess::ReadOnly, &opened)) {
                std::fprintf(stderr, "zarn-annotate: cannot open the book %s: %s\n", o.bookPath.c_str(),
                             fileOpenReason(opened));
                return 1;
            }
            o.annotate.book = &book;
        } else {
            std::fprintf(stderr, "zarn-annotate: cannot open the book %s: %s\n", o.bookPath.c_str(), problem.c_str());
            return 1;
        }
    }
    restartGameClock();
    if (!prepareEngine(o)) return 1;

    Progress progress;
    progress.quiet = o.quiet;
    progress.terminal = isatty(STDERR_FILENO) != 0;
    int playersGames = 0;
    countGames(games, o, progress, &playersGames);
    if (std::fseek(games, 0, SEEK_SET) != 0) {
        std::fprintf(stderr, "zarn-annotate: cannot read %s again\n", o.gamesPath.c_str());
        return 1;
    }
    const int lastChosen = std::min(o.lastGame, progress.games);
    if (!outputsAreApart(o, games, lastChosen)) return 1;

    if (!o.svgDir.empty() && !prepareSvgFolder(o.svgDir)) return 1;
    std::FILE* summary = nullptr;
    if (!o.summaryPath.empty()) {
        summary = o.summaryPath == "-" ? stderr : std::fopen(o.summaryPath.c_str(), "w");
        if (!summary) {
            std::fprintf(stderr, "zarn-annotate: cannot write %s: %s\n", o.summaryPath.c_str(), std::strerror(errno));
            return 1;
        }
    }
    // No game chosen is said, not passed over: the run still succeeds and
    // writes an empty summary.
    if (progress.games == 0)
        std::fprintf(stderr, "zarn-annotate: no games in %s\n", o.gamesPath.c_str());
    else if (lastChosen < o.firstGame)
        std::fprintf(stderr, "zarn-annotate: %s holds %d game%s, none from game %d on\n", o.gamesPath.c_str(),
                     progress.games, progress.games == 1 ? "" : "s", o.firstGame);
    else if (o.lastGame < 1 << 30 && o.lastGame > progress.games) {
        // A range that runs past the end ("A-" runs to the end, whatever it is).
        const std::string missing = progress.games + 1 == o.lastGame
                                        ? "game " + std::to_string(o.lastGame) + " is"
                                        : "games " + std::to_string(progress.games + 1) + "-" +
                                              std::to_string(o.lastGame) + " are";
        std::fprintf(stderr, "zarn-annotate: %s holds %d game%s; %s not there\n", o.gamesPath.c_str(),
                     progress.games, progress.games == 1 ? "" : "s", missing.c_str());
    }
    if (lastChosen >= o.firstGame && playersGames == 0)
        std::fprintf(stderr, "zarn-annotate: no game of %s in %s\n", o.annotate.player.c_str(), o.gamesPath.c_str());
    progress.startMs = gameClockMs();

    Workers workers;
    if (!startWorkers(o, playersGames, workers)) {
        std::fprintf(stderr, "zarn-annotate: cannot start %d processes: %s\n", o.threads, std::strerror(errno));
        endWorkers(workers);
        return 1;
    }
    std::map<std::string, PlayerTotals> table;
    bool failed = false;
    const auto noted = [&](int n, const PgnGame& game) {
        // Input that was not read is said here as well as in the game's notes.
        for (const std::string* note : {&game.stopped, &game.lost})
            if (!note->empty())
                std::fprintf(stderr, "%szarn-annotate: game %d (line %ld): %s\n", progress.terminal ? "\r\033[K" : "",
                             n, game.firstLine, note->c_str());
    };
    forEachWrittenGame(games, o, noted, [&](int n, PgnGame& game, int rank) {
        progress.game = n;
        GameReport report;
        std::string text;
        if (workers.count > 0) {
            bool graphFailed = false;
            if (!receiveGame(workers.pipes[rank % workers.count], text, report, &graphFailed)) {
                std::fprintf(stderr, "\nzarn-annotate: the process annotating game %d stopped\n", n);
                failed = true;
                return false;
            }
            failed |= graphFailed;
            progress.gameDone(n, int(report.moves.size()));
        } else {
            report = annotateGame(game, o.annotate, {Progress::beforeMove, &progress});
            text = writePgnGame(game);
            failed |= !writeGraph(o, n, game, report);
        }
        // Each game is out as soon as it is done: an interrupted run keeps them.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "\nzarn-annotate: cannot write the annotated games: %s\n", std::strerror(errno));
            failed = true;
            return false;
        }
        addToSummary(table, game, report);
        return true;
    });
    if (!endWorkers(workers) && !failed) {
        std::fprintf(stderr, "\nzarn-annotate: a process annotating games failed\n");
        failed = true;
    }
    std::fclose(games);
    if (!o.quiet && progress.movesDone > 0) {
        std::fprintf(stderr, "%sannotated %ld moves in %s\n", progress.terminal ? "\r\033[K" : "", progress.movesDone,
                     duration((gameClockMs() - progress.startMs) / 1000.0).c_str());
    }
    if (summary) {
        bool written = writeSummary(summary, table);
        if (summary != stderr) written &= std::fclose(summary) == 0;
        if (!written) {
            std::fprintf(stderr, "zarn-annotate: cannot write the summary %s: %s\n", o.summaryPath.c_str(),
                         std::strerror(errno));
            failed = true;
        }
    }
    bookFileClose(book);
    polyglotClose(polyglot);
    return failed ? 1 : 0;
}
