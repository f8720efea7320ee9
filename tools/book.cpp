// SPDX-License-Identifier: GPL-3.0-or-later
// zarn-book: looks into opening books of either format and converts them.
//   zarn-book info FILE
//   zarn-book moves FILE [FEN | MOVE ...]
//   zarn-book convert IN OUT
//   zarn-book --help | --version
// Books are only read, never written in place: a Zarn book is opened for
// reading only, so that even its skip counts stay as they are; a converted
// book is written under a temporary name and renamed at the end.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/legal.h"
#include "board/makemove.h"
#include "board/move_list.h"
#include "board/notation.h"
#include "book/book.h"
#include "book/book_build.h"
#include "book/book_file.h"
#include "book/polyglot.h"
#include "platform/files.h"
#include "shell/command_line.h"
#include "tools/version.h"

namespace {

void printUsage(std::FILE* stream) {
    std::fprintf(stream,
                 "usage: zarn-book info FILE\n"
                 "       zarn-book moves FILE [FEN | MOVE ...]\n"
                 "       zarn-book convert IN OUT\n"
                 "       zarn-book --help | --version\n"
                 "FILE is a Zarn or a Polyglot book; convert writes OUT in the other format\n");
}

int usage(const std::string& why) {
    std::fprintf(stderr, "zarn-book: %s\n", why.c_str());
    printUsage(stderr);
    return 2;
}

int failure(const std::string& why) {
    std::fprintf(stderr, "zarn-book: %s\n", why.c_str());
    return 1;
}

// Opens `path` as the engine's book in the format it turns out to have, for
// reading only. An empty text, or why it cannot be opened.
std::string openBook(const char* path, BookFormat* format) {
    std::string problem;
    *format = bookFormatOf(path, &problem);
    if (*format == BookFormat::Zarn) {
        FileOpen opened;
        if (!bookFileOpen(engineBook, path, BookAccess::ReadOnly, &opened))
            return std::string(path) + ": " + fileOpenReason(opened);
        return "";
    }
    if (*format == BookFormat::Polyglot) {
        if (!polyglotOpen(enginePolyglot, path, &problem)) return std::string(path) + ": Polyglot book, " + problem;
        return "";
    }
    return std::string(path) + ": " + problem;
}

// ------------------------------------------------------------------- info

// Entries and positions of a Polyglot book: its entries come sorted, so a
// position is a run of equal keys.
void polyglotInfo(std::uint64_t* entries, std::uint64_t* positions, std::uint64_t* weightless) {
    *entries = enginePolyglot.entries;
    *positions = *weightless = 0;
    U64 previous = 0;
    for (std::uint64_t i = 0; i < enginePolyglot.entries; ++i) {
        PolyglotEntry e;
        if (!polyglotEntryAt(enginePolyglot, i, &e)) break;
        if (i == 0 || e.key != previous) ++*positions;
        if (e.weight == 0) ++*weightless;
        previous = e.key;
    }
}

// Entries of a Zarn book, one per position, over both sections; buckets
// that cannot be read whole are counted apart.
void zarnInfo(std::uint64_t* entries, std::uint64_t* unreadable) {
    *entries = *unreadable = 0;
    for (int section = 0; section < 2; ++section) {
        if (!bookSectionPresent(engineBook, section)) continue;
        const std::uint32_t* index = engineBook.sections[section].index.get();
        for (int slot = 0; slot < BookIndexSlots; ++slot) {
            std::uint8_t bytes[4];
            if (index[slot] == NoBucket) continue;
            if (!bookFileRead(engineBook, index[slot], bytes, 4)) {
                ++*unreadable;
                continue;
            }
            const std::uint64_t count = getU32(bytes);
            if (index[slot] + 4 + count * BookEntryBytes > engineBook.size)
                ++*unreadable;
            else
                *entries += count;
        }
    }
}

int info(const char* path) {
    std::string problem;
    const BookFormat format = bookFormatOf(path, &problem);
    std::printf("file: %s\nformat: %s\n", path, bookFormatName(format));
    if (format == BookFormat::Polyglot) {
        if (!polyglotOpen(enginePolyglot, path, &problem)) {
            std::printf("verdict: damaged, %s\n", problem.c_str());
            return 1;
        }
        std::uint64_t entries, positions, weightless;
        polyglotInfo(&entries, &positions, &weightless);
        std::printf("entries: %llu\npositions: %llu\nentries of weight 0: %llu\nverdict: sound\n",
                    (unsigned long long)entries, (unsigned long long)positions, (unsigned long long)weightless);
        return 0;
    }
    if (format == BookFormat::Zarn) {
        FileOpen opened;
        if (!bookFileOpen(engineBook, path, BookAccess::ReadOnly, &opened)) {
            std::printf("verdict: %s\n", fileOpenReason(opened));
            return 1;
        }
        std::uint64_t entries, unreadable;
        zarnInfo(&entries, &unreadable);
        std::printf("sections: %d\nentries: %llu\npositions: %llu\n", bookSectionPresent(engineBook, 1) ? 2 : 1,
                    (unsigned long long)entries, (unsigned long long)entries);
        if (unreadable == 0) {
            std::printf("verdict: sound\n");
            return 0;
        }
        std::printf("verdict: damaged, %llu buckets run past the end of the file\n", (unsigned long long)unreadable);
        return 1;
    }
    std::printf("verdict: %s\n", problem.c_str());
    return 1;
}

// ------------------------------------------------------------------ moves

// The position named by the words after the file: a FEN (a word with a
// slash), else moves from the initial position in SAN or coordinates.
std::string setUp(Position& pos, char** words, int count, bool* fromSetUp) {
    *fromSetUp = count > 0 && std::strchr(words[0], '/') != nullptr;
    if (*fromSetUp) {
        std::string fen;
        for (int i = 0; i < count; ++i) fen += std::string(i ? " " : "") + words[i];
        const char* reason = nullptr;
        if (!setPositionFromFenOn(pos, fen.c_str(), &reason)) return "not a position: " + std::string(reason);
        return "";
    }
    setInitialPositionOn(pos);
    for (int i = 0; i < count; ++i) {
        const Move move = readLegalMove(pos, words[i]);
        if (move == 0 || !makeMove(pos, move)) return std::string("not a legal move here: ") + words[i];
    }
    return "";
}

// The candidates as the engine sees them: section 0 of the book, else 1.
int candidatesOf(Position& pos, bool fromSetUp, BookCandidate* candidates) {
    const BookGame game{fromSetUp, false};
    const int count = bookCandidates(pos, 0, game, candidates);
    return count > 0 ? count : bookCandidates(pos, 1, game, candidates);
}

int moves(const char* path, char** words, int count) {
    BookFormat format;
    const std::string problem = openBook(path, &format);
    if (!problem.empty()) return failure(problem);
    auto pos = std::make_unique<Position>();
    bool fromSetUp = false;
    const std::string wrong = setUp(*pos, words, count, &fromSetUp);
    if (!wrong.empty()) return failure(wrong);
    BookCandidate candidates[MaxMovesPerPosition];
    const int n = candidatesOf(*pos, fromSetUp, candidates);
    long long total = 0;
    for (int i = 0; i < n; ++i) total += candidates[i].weight;
    std::printf("%s book, %s\n", bookFormatName(format), positionToFen(*pos).c_str());
    if (n == 0) std::printf("no book moves\n");
    for (int i = 0; i < n; ++i)
        std::printf("%-8s %6d %6.1f%%\n", moveToStandardSan(*pos, candidates[i].move), candidates[i].weight,
                    total > 0 ? 100.0 * candidates[i].weight / double(total) : 0.0);
    return 0;
}

// ---------------------------------------------------------------- convert

constexpr int MaxConvertedPlies = 60;  // book lines are followed this deep from the initial position

// One book move met on the walk: the position before it, by its Polyglot
// key and its Zarn key after the move.
struct WalkedMove {
    U64 polyglotKey;
    std::uint16_t polyglotMove;
    U64 keyAfter;
    int weight;
};

// Every book move of positive weight of every position the book holds
// that legal moves lead to from the initial position, each position once.
// Every legal move is tried, not only the book's: a move a book leaves out
// (a Polyglot book drops moves of weight 0) may lead to a position it has.
void walkBook(Position& pos, std::unordered_set<U64>& seen, std::vector<WalkedMove>& walked) {
    BookCandidate candidates[MaxMovesPerPosition];
    const int n = candidatesOf(pos, false, candidates);
    const U64 key = polyglotKey(pos);
    LegalMoves legal;
    generateLegalMoves(pos, legal);
    for (int i = 0; i < legal.count; ++i) {
        const Move move = legal.move[i];
        int weight = 0;
        for (int c = 0; c < n; ++c)
            if (candidates[c].move == move) weight = candidates[c].weight;
        if (!makeMove(pos, move)) continue;
        if (weight > 0) walked.push_back({key, polyglotMove(pos, move), pos.key, weight});
        const bool follow = weight > 0 || bookHasPosition(pos);
        if (follow && pos.historyPly < MaxConvertedPlies && seen.insert(pos.key).second) walkBook(pos, seen, walked);
        unmakeMove(pos);
    }
}

// The Polyglot book of the walked moves, weights held within 16 bits.
bool writePolyglot(const std::vector<WalkedMove>& walked, std::FILE* file) {
    int heaviest = 1;
    for (const WalkedMove& w : walked) heaviest = std::max(heaviest, w.weight);
    std::vector<PolyglotEntry> entries;
    for (const WalkedMove& w : walked) {
        const int weight = heaviest > 65535 ? int((long long)w.weight * 65535 / heaviest) : w.weight;
        entries.push_back({w.polyglotKey, w.polyglotMove, std::uint16_t(std::max(weight, 1)), 0});
    }
    std::sort(entries.begin(), entries.end(), [](const PolyglotEntry& a, const PolyglotEntry& b) {
        return a.key != b.key ? a.key < b.key : a.weight > b.weight;
    });
    for (const PolyglotEntry& e : entries) {
        std::uint8_t bytes[PolyglotEntryBytes];
        encodePolyglotEntry(e, bytes);
        if (std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    }
    return std::fflush(file) == 0;
}

// The Zarn book of the walked moves: the position after each move with a
// frequency in proportion to the move's weight (the largest 65535), at
// least the frequency the engine asks of a candidate. A position reached
// by two moves keeps the heavier.
bool writeZarn(const std::vector<WalkedMove>& walked, std::FILE* file) {
    std::unordered_map<U64, int> weightAfter;
    int heaviest = 1;
    for (const WalkedMove& w : walked) {
        int& weight = weightAfter[w.keyAfter];
        weight = std::max(weight, w.weight);
        heaviest = std::max(heaviest, w.weight);
    }
    BookBuilder builder;
    if (!builderStart(builder)) return false;
    for (const auto& [key, weight] : weightAfter) {
        const int frequency = std::max(BookMinFrequency, int((long long)weight * 65535 / heaviest));
        if (!addBookGames(builder, key, 0, 0, frequency)) return false;
    }
    return writeBook(builder, file);
}

int convert(const char* in, const char* out) {
    const std::string clash = fileClash({{in, identityOfPath(in), false}, {out, identityOfPath(out), true}});
    if (!clash.empty()) return failure(clash);
    BookFormat format;
    const std::string problem = openBook(in, &format);
    if (!problem.empty()) return failure(problem);
    auto pos = std::make_unique<Position>();
    setInitialPositionOn(*pos);
    std::unordered_set<U64> seen{pos->key};
    std::vector<WalkedMove> walked;
    walkBook(*pos, seen, walked);
    if (walked.empty()) return failure(std::string(in) + ": no book move from the initial position");
    const bool toZarn = format == BookFormat::Polyglot;
    ReplacingFile file;
    if (!file.open(out)) return failure(std::string(out) + ": cannot be written");
    const bool written = toZarn ? writeZarn(walked, file.file()) : writePolyglot(walked, file.file());
    if (!written || !file.commit()) return failure(std::string(out) + ": cannot be written");
    std::printf("%s: %zu moves of %zu positions written as a %s book\n", out, walked.size(), seen.size(),
                toZarn ? "Zarn" : "Polyglot");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        printUsage(stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        printProgramVersion("zarn-book", releaseVersion);
        return 0;
    }
    if (argc < 2) return usage("no command");
    const std::string command = argv[1];
    int status = 0;
    if (command == "info" && argc == 3)
        status = info(argv[2]);
    else if (command == "moves" && argc >= 3)
        status = moves(argv[2], argv + 3, argc - 3);
    else if (command == "convert" && argc == 4)
        status = convert(argv[2], argv[3]);
    else
        return usage("unknown command or wrong number of files: " + command);
    bookClose();
    return status;
}
