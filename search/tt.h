// The shared transposition table: two bounds with two depths per entry, a
// move with its own depth, a per-entry lock bit, aged by a 6-bit counter.
// Scores in centipawns (mate 30000), depths in quarter plies.
#pragma once

#include <cstdint>

#include "board/position.h"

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

constexpr int SpareBlockBytes = 65536;

extern TransEntry* transTable;    // mask + 4 entries, none before initApp
extern std::uint8_t* spareBlock;  // SpareBlockBytes
extern int searchAge;             // 0..63
extern std::uint32_t ageWeight[64];

// Hash size in MB -> transposition mask (KB clamped to 8192..1048576, the
// entry count rounded down to a power of two, mask = 2^n - 2).
std::int32_t ttMaskForMegabytes(long long megabytes);
// Size in MB that a mask describes, as the Hash option prints it.
inline int ttMegabytes(std::int32_t mask) { return int((std::int64_t(mask) + 2) / 65536); }

// Allocates the table for settings.ttMask and the spare block, zero-filled.
// Returns false when memory is short (the pointers then stay null).
bool ttAllocate();
void ttFree();
// Resizes to the given MB at once; keeps the old table when allocation fails.
void ttResize(long long megabytes);
// Zeroes the table and resets every pawn hash table to empty.
void ttClearAll();
void ttNewSearch();
