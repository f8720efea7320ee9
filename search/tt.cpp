// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/tt.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "eval/pawn_table.h"

TransTable transTable;

static void buildAgeWeights() {
    for (int i = 0; i < TableAges; ++i)
        transTable.ageWeight[i] = std::uint32_t((((transTable.age - i) & (TableAges - 1)) + 1) * 256);
}

// Valid weights before the first search, too.
static const bool ageWeightsReady = (buildAgeWeights(), true);

std::int32_t ttMaskForMegabytes(long long megabytes) {
    if (megabytes < MinHashMegabytes) megabytes = MinHashMegabytes;  // clamp before scaling: no overflow
    if (megabytes > MaxHashMegabytes) megabytes = MaxHashMegabytes;
    long long entries = megabytes * TransEntriesPerMegabyte;
    int n = 9;
    while ((1LL << (n + 1)) <= entries) ++n;
    return std::int32_t((1LL << n) - 2);
}

// The table is aligned to 2 MB and, on Linux, offered to the kernel for huge
// pages: a probe lands on a random window of a table of up to 1 GB, and with
// 4 KB pages nearly every probe would also miss the address translation
// cache. The 2 MB alignment also puts half of the windows (which start every
// 32 bytes) within one cache line.
constexpr std::size_t TableAlignment = std::size_t(2) << 20;

static TransEntry* allocateEntries(std::int32_t mask) {
    std::size_t bytes = ttTableBytes(mask);
    bytes = (bytes + TableAlignment - 1) / TableAlignment * TableAlignment;
    void* table = std::aligned_alloc(TableAlignment, bytes);
    if (!table) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(table, bytes, MADV_HUGEPAGE);  // a hint only: refused, the table still works
#endif
    std::memset(table, 0, bytes);
    return static_cast<TransEntry*>(table);
}

bool ttAllocate(std::int32_t mask) {
    ttFree();
    transTable.entries = allocateEntries(mask);
    if (transTable.entries) transTable.mask = mask;
    transTable.spare = static_cast<std::uint8_t*>(std::calloc(1, SpareBlockBytes));
    return transTable.entries != nullptr;
}

void ttFree() {
    std::free(transTable.entries);
    transTable.entries = nullptr;
    transTable.mask = 0;
    std::free(transTable.spare);
    transTable.spare = nullptr;
}

void ttResize(long long megabytes) {
    std::int32_t mask = ttMaskForMegabytes(megabytes);
    TransEntry* fresh = allocateEntries(mask);
    if (!fresh) return;  // keep the table we have
    std::free(transTable.entries);
    transTable.entries = fresh;
    transTable.mask = mask;
}

void ttClearAll() {
    if (transTable.entries) std::memset(transTable.entries, 0, ttTableBytes(transTable.mask));
    clearPawnTables();
}

void ttNewSearch() {
    transTable.age = (transTable.age + 1) & (TableAges - 1);
    buildAgeWeights();
}

// ---- Entry access --------------------------------------------------------
//
// check, age and depthMax are read without the lock (the window scan and the
// replacement choice), so they are accessed atomically (relaxed). The word of
// moveDepth, lowerDepth, upperDepth and moveHigh is only ever touched through
// atomic operations: taking the lock returns it, releasing stores it back with
// the lock bit clear. Every other field is read and written only under the lock.

constexpr std::uint32_t LockBit = 1u << 27;
constexpr int MateFlag = 128;

static std::atomic_ref<std::uint32_t> depthWord(TransEntry& e) {
    return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(&e.moveDepth));
}

static std::uint32_t loadCheck(TransEntry& e) {
    return std::atomic_ref<std::uint32_t>(e.check).load(std::memory_order_relaxed);
}

static void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until this thread set the lock bit; returns the depth word with it set.
static std::uint32_t lockEntry(TransEntry& e) {
    std::atomic_ref<std::uint32_t> word = depthWord(e);
    for (;;) {
        std::uint32_t before = word.fetch_or(LockBit, std::memory_order_acquire);
        if (!(before & LockBit)) return before | LockBit;
        while (word.load(std::memory_order_relaxed) & LockBit) cpuRelax();
    }
}

// Publishes the depth word (and every plain write made under the lock) and
// releases the lock. Only the lock holder changes the word; others at most set
// the bit that is already set, so storing the whole word loses nothing.
static void unlockEntry(TransEntry& e, std::uint32_t word) {
    depthWord(e).store(word & ~LockBit, std::memory_order_release);
}

static constexpr int moveDepthOf(std::uint32_t w) { return int(w & 0xFF); }
static constexpr int lowerDepthOf(std::uint32_t w) { return int(w >> 8 & 0xFF); }
static constexpr int upperDepthOf(std::uint32_t w) { return int(w >> 16 & 0xFF); }
static constexpr int moveHighOf(std::uint32_t w) { return int(w >> 24); }
static constexpr std::uint32_t makeDepthWord(int moveDepth, int lowerDepth, int upperDepth, int moveHigh) {
    return std::uint32_t(moveDepth) | std::uint32_t(lowerDepth) << 8 | std::uint32_t(upperDepth) << 16 |
           std::uint32_t(moveHigh) << 24;
}

static TransEntry* windowOf(const Position& pos) {
    return transTable.entries + (std::uint32_t(pos.key) & std::uint32_t(transTable.mask));
}

// The window is 64 bytes starting on a 32-byte boundary, so it may span two
// cache lines: both are asked for.
void ttPrefetch(const Position& pos) {
    if (!transTable.entries) return;
    const char* window = reinterpret_cast<const char*>(windowOf(pos));
    __builtin_prefetch(window);
    __builtin_prefetch(window + sizeof(TransEntry) * 4 - 1);
}

static std::uint32_t keyCheck(const Position& pos) { return std::uint32_t(pos.key >> 32); }

// Finds the position's entry and takes its lock; *word receives the depth
// word. nullptr when no entry matches. An entry replaced between the unlocked
// compare and the lock ends a probe (the position is gone); a store, which
// must not leave a second copy behind, goes on scanning the window instead.
static TransEntry* findLocked(const Position& pos, std::uint32_t* word, bool scanPastReplaced) {
    TransEntry* window = windowOf(pos);
    std::uint32_t check = keyCheck(pos);
    for (int i = 0; i < 4; ++i) {
        TransEntry& e = window[i];
        if (loadCheck(e) != check) continue;
        std::uint32_t w = lockEntry(e);
        if (loadCheck(e) == check) {
            *word = w;
            return &e;
        }
        unlockEntry(e, w);
        if (!scanPastReplaced) return nullptr;
    }
    return nullptr;
}

static void touchAge(TransEntry& e) {
    std::atomic_ref<std::uint8_t>(e.age).store(std::uint8_t(transTable.age), std::memory_order_relaxed);
}

static Move moveOf(const TransEntry& e, std::uint32_t word) {
    return Move(moveHighOf(word) & 0xC7) << 16 | e.move;
}

Move ttProbeMove(const Position& pos) {
    if (!transTable.entries) return 0;
    std::uint32_t word;
    TransEntry* e = findLocked(pos, &word, false);
    if (!e) return 0;
    Move move = moveOf(*e, word);
    unlockEntry(*e, word);
    return move;
}

bool ttProbeBounds(const Position& pos, int ply, int depth, int beta, int* score, Move* move, int* upperDepth) {
    std::uint32_t word;
    TransEntry* e = transTable.entries ? findLocked(pos, &word, false) : nullptr;
    if (!e) {
        *move = 0;
        if (upperDepth) *upperDepth = 0;
        return false;
    }
    touchAge(*e);
    *move = moveOf(*e, word);
    if (upperDepth) *upperDepth = upperDepthOf(word);
    bool cut = false;
    if (depth <= lowerDepthOf(word)) {
        int v = ttScoreFromStore(e->lowerScore, ply);
        if (v >= beta) {
            *score = v;
            cut = true;
        }
    }
    if (!cut && depth <= upperDepthOf(word)) {
        int v = ttScoreFromStore(e->upperScore, ply);
        if (v < beta) {
            *score = v;
            cut = true;
        }
    }
    unlockEntry(*e, word);
    return cut;
}

// ---- Stores ----------------------------------------------------------------

enum class Bound { Exact, Lower, Upper };

// Depth byte of a stored bound: quarter plies kept within 0..127 so that bit 7
// stays free for the mate flag.
static int depthByte(int depth, Bound bound, int score) {
    int d = depth < 0 ? 0 : depth > 127 ? 127 : depth;
    if (bound == Bound::Lower && score > MateBound) d |= MateFlag;
    if (bound == Bound::Upper && score < -MateBound) d |= MateFlag;
    return d;
}

// Move bits 16..23 as moveHigh keeps them: promotion type and castling bits.
static int moveHighBits(Move move) { return int(move >> 16 & 0xC7); }

static void updateEntry(TransEntry& e, std::uint32_t word, int d, Move move, int score, Bound bound) {
    int moveDepth = moveDepthOf(word), lowerDepth = lowerDepthOf(word);
    int upperDepth = upperDepthOf(word), moveHigh = moveHighOf(word);
    touchAge(e);
    std::atomic_ref<std::uint8_t> depthMax(e.depthMax);
    if (d > depthMax.load(std::memory_order_relaxed)) depthMax.store(std::uint8_t(d), std::memory_order_relaxed);
    if (bound != Bound::Upper) {
        if (move && d >= moveDepth) {
            e.move = std::uint16_t(move);
            moveDepth = d;
            moveHigh = moveHighBits(move);
        }
        if (d >= lowerDepth) {
            e.lowerScore = std::int16_t(score);
            lowerDepth = d;
        }
    }
    if (bound != Bound::Lower && d >= upperDepth) {
        e.upperScore = std::int16_t(score);
        upperDepth = d;
    }
    unlockEntry(e, makeDepthWord(moveDepth, lowerDepth, upperDepth, moveHigh));
}

// Overwrites the entry wholesale for a new position (lock held).
static void replaceEntry(TransEntry& e, std::uint32_t check, int d, Move move, int score, Bound bound) {
    std::atomic_ref<std::uint32_t>(e.check).store(check, std::memory_order_relaxed);
    std::atomic_ref<std::uint8_t>(e.depthMax).store(std::uint8_t(d), std::memory_order_relaxed);
    touchAge(e);
    int moveDepth = 0, lowerDepth = 0, upperDepth = 0, moveHigh = 0;
    e.move = 0;
    if (bound != Bound::Upper && move) {
        e.move = std::uint16_t(move);
        moveHigh = moveHighBits(move);
        moveDepth = d;
    }
    // A bound not written keeps its old score; depth 0 makes it readable only
    // by a probe at depth 0 or less.
    if (bound != Bound::Upper) {
        e.lowerScore = std::int16_t(score);
        lowerDepth = d;
    }
    if (bound != Bound::Lower) {
        e.upperScore = std::int16_t(score);
        upperDepth = d;
    }
    unlockEntry(e, makeDepthWord(moveDepth, lowerDepth, upperDepth, moveHigh));
}

static void store(const Position& pos, int depth, Move move, int score, Bound bound) {
    if (!transTable.entries) return;
    int d = depthByte(depth, bound, score);
    std::uint32_t word;
    if (TransEntry* e = findLocked(pos, &word, true)) {
        updateEntry(*e, word, d, move, score, bound);
        return;
    }
    // No entry of this position: replace the one with the greatest weight.
    // An older search weighs 256 more per search of age, which outweighs any
    // depth (at most 127 without the mate flag); ties keep the earlier entry.
    TransEntry* window = windowOf(pos);
    int chosen = 0;
    std::uint32_t best = 0;
    for (int i = 0; i < 4; ++i) {
        int age = std::atomic_ref<std::uint8_t>(window[i].age).load(std::memory_order_relaxed) & 63;
        int depthMax = std::atomic_ref<std::uint8_t>(window[i].depthMax).load(std::memory_order_relaxed) & 127;
        std::uint32_t weight = transTable.ageWeight[age] - std::uint32_t(depthMax);
        if (weight > best) {
            best = weight;
            chosen = i;
        }
    }
    TransEntry& e = window[chosen];
    lockEntry(e);
    replaceEntry(e, keyCheck(pos), d, move, score, bound);
}

void ttStoreExact(const Position& pos, int depth, Move move, int score) {
    store(pos, depth, move, score, Bound::Exact);
}

void ttStoreLower(const Position& pos, int depth, Move move, int score) {
    store(pos, depth, move, score, Bound::Lower);
}

void ttStoreUpper(const Position& pos, int depth, int score) {
    store(pos, depth, 0, score, Bound::Upper);
}

const TransEntry* ttFindRootEntry(const Position& pos) {
    if (!transTable.entries) return nullptr;
    const TransEntry* window = windowOf(pos);
    std::uint32_t check = keyCheck(pos);
    for (int i = 0; i < 4; ++i)
        if (window[i].check == check) return &window[i];
    return nullptr;
}
