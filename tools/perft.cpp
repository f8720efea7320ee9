// SPDX-License-Identifier: GPL-3.0-or-later
// zarn-perft: move-generation counts of the engine's own generators and
// make/unmake.
//
//   zarn-perft [--chess960] "<fen>" <depth> [--divide]
//                                            leaf count (per root move with --divide)
//   zarn-perft [--chess960] --epd FILE [--max-depth D] [--max-nodes N]
//                                            checks every ";Dn count" entry of a file
//
// A FEN whose castling field can only be Chess960 (Shredder-FEN or X-FEN
// letters naming rooks off the corners, a king off the e-file) is read as
// Chess960; --chess960 reads every FEN so, and writes castling moves as king
// takes rook.
//   zarn-perft --bench                       leaf nodes per second over a fixed set
//
// Exit status 0 when every count matches, 1 on a mismatch, 2 on bad usage or input.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/notation.h"
#include "platform/files.h"
#include "shell/command_line.h"
#include "tools/perft.h"
#include "tools/version.h"

namespace {

// The one board every mode works on: readFen, runSingle, runEpd and runBench each overwrite it
// from a FEN before counting, so nothing carries over from one line or bench entry to the next.
Position position;  // about 55 KB: kept out of the stack
// Shared with perftCount, which generates the moves of ply p into list p, so the root list and the
// deeper lists never overlap as long as ply + depth stays within PerftMaxDepth.
MoveStack moves;    // its move lists, ply by ply

bool chess960 = false;  // --chess960: every FEN is read as Chess960

bool readFen(const char* fen) {
    return chess960 ? setChess960FromFenOn(position, fen) : setPositionFromFenOn(position, fen);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int usage() {
    std::fprintf(stderr,
                 "usage: zarn-perft [--chess960] \"<fen>\" <depth> [--divide]\n"
                 "       zarn-perft [--chess960] --epd FILE [--max-depth D] [--max-nodes N]\n"
                 "       zarn-perft --bench\n"
                 "       zarn-perft --version\n");
    return 2;
}

// Demands a leading digit so that strtoull never takes leading blanks or a minus sign. A minus
// sign would otherwise wrap to a huge value. A null text, given when an option has no value, fails
// too; "12" with max 20 gives true and 12, while "12x" and "21" give false, though out may already
// be written.
bool readNumber(const char* text, unsigned long long max, unsigned long long& out) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return *end == '\0' && out <= max;
}

// Without --divide this prints the plain count. With it, each legal root move gets the count depth
// - 1 plies below it, and their total equals the plain count.
int runSingle(const char* fen, int depth, bool divide) {
    if (!readFen(fen)) {
        std::fprintf(stderr, "zarn-perft: unusable FEN: %s\n", fen);
        return 2;
    }
    if (!divide) {
        std::printf("%llu\n", (unsigned long long)perftCount(position, moves, 0, depth));
        return 0;
    }
    resetMoveStack(moves);
    // Same generator and promotion set as perftCount, so the per-move counts add up to what
    // perftCount would return for the root.
    genAllOrEvasions(position, moves, 0, Promotions::All);
    const int first = moves.first[0], last = moves.first[1];
    U64 total = 0;
    for (int i = first; i < last; ++i) {
        const Move move = moves.entry[i].move;
        // A zero result means the move was not made, so there is nothing to unmake and it is left
        // out of the listing.
        if (!makeMove(position, move)) continue;
        const U64 nodes = perftCount(position, moves, 1, depth - 1);
        unmakeMove(position);
        total += nodes;
        // Written after unmakeMove, so the move is named against the root position it is played
        // from.
        std::printf("%s %llu\n", moveToCoordIn(position, move), (unsigned long long)nodes);
    }
    std::printf("%llu\n", (unsigned long long)total);
    return 0;
}

int runEpd(const char* path, int maxDepth, U64 maxNodes) {
    FileOpen opened;
    std::FILE* file = openRegularStream(path, "r", &opened);
    if (file == nullptr) {
        std::fprintf(stderr, "zarn-perft: cannot open %s (%s)\n", path, fileOpenReason(opened));
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    char line[1024];
    int lineNumber = 0, checked = 0, failed = 0;
    U64 allNodes = 0;
    while (std::fgets(line, sizeof line, file)) {
        ++lineNumber;
        // No newline before end of file means fgets stopped at 1022 characters plus terminator.
        // The rest of that line is thrown away so it is not read as a new entry, and the line
        // counts as a failure.
        if (std::strchr(line, '\n') == nullptr && !std::feof(file)) {
            std::printf("FAIL line %d: longer than %zu characters\n", lineNumber, sizeof line - 2);
            ++failed;
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {}
            continue;
        }
        PerftEpdLine epd;
        const EpdRead read = readPerftEpdLine(line, epd);
        if (read == EpdRead::Blank) continue;
        // A bad entry line and a FEN the board rejects are both failures, but the file goes on.
        if (read == EpdRead::Malformed || !readFen(epd.fen)) {
            std::printf("FAIL line %d: unreadable entry\n", lineNumber);
            ++failed;
            continue;
        }
        int deepest = 0;
        U64 nodes = 0;
        bool ok = true;
        // Checking stops at the first wrong count; entries beyond --max-depth or --max-nodes are
        // skipped without ending the loop.
        for (int i = 0; i < epd.entryCount && ok; ++i) {
            const PerftExpectation& e = epd.entries[i];
            if (e.depth > maxDepth || e.count > maxNodes) continue;
            const U64 got = perftCount(position, moves, 0, e.depth);
            nodes += got;
            if (got != e.count) {
                std::printf("FAIL %s ;D%d expected %llu got %llu\n", epd.fen, e.depth,
                            (unsigned long long)e.count, (unsigned long long)got);
                ok = false;
            }
            if (e.depth > deepest) deepest = e.depth;
        }
        // Lines with every entry skipped are neither checked nor failed.
        if (deepest == 0) continue;  // no entry within the limits
        ++checked;
        allNodes += nodes;
        if (ok) std::printf("ok   %s ;D1..D%d\n", epd.fen, deepest);
        else ++failed;
        std::fflush(stdout);
    }
    std::fclose(file);
    std::printf("%d positions checked, %d failures, %llu leaf nodes in %.1f s\n", checked, failed,
                (unsigned long long)allNodes, secondsSince(start));
    return failed ? 1 : 0;
}

// A fixed mix of opening, middlegame, castling, en-passant and promotion
// positions with their known counts.
struct BenchPosition {
    const char* fen;
    int depth;
    U64 count;
};
constexpr BenchPosition benchSet[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 15833292},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
};

// All six counts are timed as one run. A wrong count is reported, but the timing still finishes;
// the exit status is 1 if any count was wrong.
int runBench() {
    U64 total = 0;
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const BenchPosition& b : benchSet) {
        setPositionFromFenOn(position, b.fen);
        const U64 nodes = perftCount(position, moves, 0, b.depth);
        total += nodes;
        if (nodes != b.count) {
            std::printf("FAIL %s ;D%d expected %llu got %llu\n", b.fen, b.depth, (unsigned long long)b.count,
                        (unsigned long long)nodes);
            ++failed;
        }
    }
    const double seconds = secondsSince(start);
    std::printf("leaf nodes: %llu\n", (unsigned long long)total);
    std::printf("time: %.3f s\n", seconds);
    // Guards against a zero elapsed time on a very fast or coarse clock.
    std::printf("leaf nodes per second: %.0f\n", seconds > 0 ? double(total) / seconds : 0.0);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        printProgramVersion("zarn-perft", releaseVersion);
        return 0;
    }

    // --bench is only accepted as the sole argument, so chess960 is still false here.
    if (std::strcmp(argv[1], "--bench") == 0) return argc == 2 ? runBench() : usage();
    // Drops --chess960 by shifting argv and argc, so the rest is parsed exactly as without it.
    if (std::strcmp(argv[1], "--chess960") == 0) {
        chess960 = true;
        ++argv;
        if (--argc < 2) return usage();
    }

    if (std::strcmp(argv[1], "--epd") == 0) {
        if (argc < 3) return usage();
        // Defaults: the deepest the move stack allows and, in effect, no node limit.
        unsigned long long maxDepth = PerftMaxDepth, maxNodes = ~0ULL;
        // Options come as name-value pairs after the file. An unknown name, a missing value or a
        // bad number gives usage, and a repeated option keeps its last value.
        for (int i = 3; i < argc; i += 2) {
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            if (std::strcmp(argv[i], "--max-depth") == 0 && readNumber(value, PerftMaxDepth, maxDepth)) continue;
            if (std::strcmp(argv[i], "--max-nodes") == 0 && readNumber(value, ~0ULL, maxNodes)) continue;
            return usage();
        }
        return runEpd(argv[2], int(maxDepth), U64(maxNodes));
    }

    // A FEN and a depth are required; a fourth word must be --divide.
    if (argc < 3 || argc > 4) return usage();
    bool divide = false;
    if (argc == 4) {
        if (std::strcmp(argv[3], "--divide") != 0) return usage();
        divide = true;
    }
    unsigned long long depth = 0;
    // readNumber accepts 0, but a perft of depth 0 is rejected here.
    if (!readNumber(argv[2], PerftMaxDepth, depth) || depth < 1) return usage();
    return runSingle(argv[1], int(depth), divide);
}
