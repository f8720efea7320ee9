// SPDX-License-Identifier: GPL-3.0-or-later
// The shared transposition table: two bounds with two depths per entry, a
// move with its own depth, a per-entry lock bit, aged by a 6-bit counter.
// Scores in centipawns, depths in quarter plies (search/values.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "search/values.h"

struct TransEntry {
    std::uint32_t check;      // high 32 bits of the key; 0 when empty
    std::uint16_t move;       // move bits 0..15
    std::int16_t lowerScore;  // ply-adjusted lower bound
    std::int16_t upperScore;  // ply-adjusted upper bound
    std::uint8_t depthMax;    // greatest depth ever written (mate flag included)
    std::uint8_t age;
    std::uint8_t moveDepth;
    std::uint8_t lowerDepth;  // bit 7: mate score
    std::uint8_t upperDepth;  // bit 7: mate score
    std::uint8_t moveHigh;    // bits 0-2 move bits 16-18, bit 3 lock, bits 6-7 move bits 22-23
};
static_assert(sizeof(TransEntry) == 16);
// moveDepth..moveHigh form one aligned little-endian 32-bit word; the lock is
// bit 3 of moveHigh, which is bit 27 of that word.
static_assert(offsetof(TransEntry, moveDepth) == 12 && alignof(TransEntry) >= 4);
static_assert(std::endian::native == std::endian::little);

constexpr int SpareBlockBytes = 65536;

constexpr int TableAges = 64;  // stored ages wrap modulo this

// The table every search thread shares on purpose (entry locks keep it
// race-free): its entries, the spare block, the age of the running search
// and the replacement weight of each stored age.
struct TransTable {
    TransEntry* entries = nullptr;  // mask + 4 entries, none before the engine's tables are made
    std::uint8_t* spare = nullptr;  // SpareBlockBytes
    // Mask of the table actually allocated: the Hash option's mask may
    // differ until the table is made again.
    std::int32_t mask = 0;
    int age = 0;  // 0 .. TableAges - 1
    // Replacement weight per stored age for the current age: 256 for the
    // current search, 256 more for each search further back.
    std::uint32_t ageWeight[TableAges] = {};
};
extern TransTable transTable;

// The table's size in MB lies within these bounds; a size asked for outside
// them is brought to the nearer one.
constexpr int MinHashMegabytes = 8;
constexpr int MaxHashMegabytes = 1024;
constexpr std::int64_t TransEntriesPerMegabyte = (std::int64_t(1) << 20) / sizeof(TransEntry);

// Bytes of a table of `mask` + 4 entries (the last window may start at mask).
constexpr std::size_t ttTableBytes(std::int32_t mask) { return (std::size_t(mask) + 4) * sizeof(TransEntry); }

// Hash size in MB -> transposition mask (MB brought within MinHashMegabytes..
// MaxHashMegabytes, the entry count rounded down to a power of two, mask =
// 2^n - 2).
std::int32_t ttMaskForMegabytes(long long megabytes);
// Size in MB that a mask describes, as the Hash option prints it.
inline int ttMegabytes(std::int32_t mask) { return int((std::int64_t(mask) + 2) / TransEntriesPerMegabyte); }

// Allocates the table for `mask` and the spare block, zero-filled.
// Returns false when memory is short (the pointers then stay null).
bool ttAllocate(std::int32_t mask);
void ttFree();
// Resizes to the given MB at once; keeps the old table when allocation fails
// (transTable.mask tells which).
void ttResize(long long megabytes);
// Zeroes the table and resets every pawn hash table to empty.
void ttClearAll();
void ttNewSearch();

// Mate scores (isMateScore) are kept in the table as distances from the node
// that stored them and read back as distances from the root. Callers of the
// stores turn a node score into its stored form with this (ply = distance
// from the root); the probes undo it themselves.
inline int ttScoreToStore(int score, int ply) {
    if (score > MateBound) return score + ply;
    if (score < -MateBound) return score - ply;
    return score;
}
inline int ttScoreFromStore(int stored, int ply) {
    if (stored > MateBound) return stored - ply;
    if (stored < -MateBound) return stored + ply;
    return stored;
}

// The stored best move of the position, without capture, pawn or promotion
// flags (completeMove rebuilds them), or 0. Leaves the entry's age alone.
Move ttProbeMove(const Position& pos);

// Asks the cache for the position's window ahead of a probe or store: a hint
// with no effect on the table. Callers issue it right after the key changes.
void ttPrefetch(const Position& pos);

// Probe for a cutoff at `depth` against `beta` by a node `ply` plies below
// the root. Returns true when a stored bound decides the node: *score (read
// back for that ply) is then >= beta for a lower bound, < beta for an upper
// bound. Whether or not it cuts, *move gets the stored move (0 on a miss) and
// *upperDepth, when given, the raw upperDepth byte of the entry (mate flag
// included; 0 on a miss).
bool ttProbeBounds(const Position& pos, int ply, int depth, int beta, int* score, Move* move,
                   int* upperDepth = nullptr);

// Stores a result of a search of `depth` quarter plies. `score` is already in
// stored form (ttScoreToStore). ttStoreLower with move 0 (a null-move cutoff)
// leaves a stored move alone.
void ttStoreExact(const Position& pos, int depth, Move move, int score);
void ttStoreLower(const Position& pos, int depth, Move move, int score);
void ttStoreUpper(const Position& pos, int depth, int score);

// The root's entry, first match of the window, read without locking: only
// while no search thread runs. nullptr when the position is not stored.
const TransEntry* ttFindRootEntry(const Position& pos);
// The move an entry holds (see ttProbeMove for its flags).
inline Move ttEntryMove(const TransEntry& e) {
    return Move(e.moveHigh & 0xC7) << 16 | e.move;
}
