// SPDX-License-Identifier: GPL-3.0-or-later
// Learning: after a game has left the book with a clear score, the positions
// the engine's own book moves led to are marked with the result, so that a
// line that lost is chosen less often (and its last two moves are skipped a
// while) and a line that won against another program more often.
#include <memory>

#include "board/makemove.h"
#include "book/book.h"
#include "book/book_file.h"

namespace {

constexpr int ClearScore = 200;         // centipawns: a result the search is sure of
constexpr int MinBookPly = 4;           // a book line shorter than this teaches nothing
constexpr int MinPliesOutOfBook = 5;
constexpr int LongBookLine = 16;        // plies: from here on a loss skips the last two moves
constexpr int LearnedLimit = 32767;

int resultOf(int score) { return score >= ClearScore ? 1 : score <= -ClearScore ? -1 : 0; }

// Teaches the entry of `pos` (section 0, else section 1); false when the
// position is in neither, which ends the pass.
bool teachPosition(Position& pos, int result, bool skip) {
    BookHit hit;
    int section = 0;
    if (!bookFileProbe(engineBook, 0, pos.key, &hit)) {
        section = 1;
        if (!bookFileProbe(engineBook, 1, pos.key, &hit)) return false;
    }
    BookEntry taught = hit.entry;
    const std::uint32_t high = bookKeyHigh(pos.key);
    bookFileUpdateEntry(engineBook, hit.offset, high, [&](BookEntry& e) {
        if (skip && e.skipCount < 255) e.skipCount++;
        if (result != 0) {
            const int learned = e.learned + result;
            e.learned = std::int16_t(learned > LearnedLimit ? LearnedLimit : learned < -LearnedLimit ? -LearnedLimit : learned);
            if (e.learnFreq < 65535) e.learnFreq++;
        }
        taught = e;
    });
    BookHit twin;
    if (section == 0 && bookFileProbe(engineBook, 1, pos.key, &twin))
        bookFileUpdateEntry(engineBook, twin.offset, high, [&](BookEntry& e) {
            e.learnFreq = taught.learnFreq;
            e.learned = taught.learned;
            e.skipCount = taught.skipCount;
        });
    return true;
}

}  // namespace

void bookLearn(const Position& pos, int lastBookPly, int score, const BookGame& game) {
    const int result = resultOf(score);
    const int b = lastBookPly;
    const int h = pos.historyPly;
    // A book opened for reading only is never written: no learning at all.
    if (!bookIsOpen() || !engineBook.writable) return;
    // A Chess960 game never played from the book, so it teaches it nothing.
    if (b < MinBookPly || h - b < MinPliesOutOfBook || game.fromSetUp || pos.chess960) return;
    if (result == 1 && !game.opponentIsProgram) return;
    const int limit = b >= LongBookLine ? b - 3 : h;

    // The game is replayed on a record of its own; the game position stays as it is.
    auto replay = std::make_unique<Position>();
    setInitialPositionOn(*replay);
    const int first = b % 2;
    if (first == 1 && !makeMove(*replay, pos.undo[0].move)) return;
    for (int p = first; p <= b; p += 2) {
        if (!makeMove(*replay, pos.undo[p].move)) return;
        if (!teachPosition(*replay, result, result == -1 && p + 1 > limit)) return;
        if (!makeMove(*replay, pos.undo[p + 1].move)) return;
    }
}
