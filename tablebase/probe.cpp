// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablebase/probe.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "common/settings.h"
#include "platform/console_out.h"
#include "platform/file_locations.h"
#include "tablebase/kit.h"

namespace {

// Starts the kit once from the configured folders, lends it a cache taken with malloc, and probes
// positions by turning the board into the two square lists that kitIndex reads. initTablebases
// must run before probes can answer, and releaseTablebases detaches and frees the cache and resets
// the state to -1 so that a later initTablebases registers again. probeTablebases counts each
// colour's men by type and asks for a signed table number; a negative number swaps the lists and
// the side to move, and sets invert so the ranks are mirrored.
int maxPieces = -1;  // what tablebaseMaxPieces shows
void* cacheBlock = nullptr;  // cache size x 2^20 bytes while tables are in use
std::size_t cacheBytes = 0;

constexpr int ListSlots = 16;
constexpr int KingSlot = 15;
constexpr int SlotsPerType = 3;  // at most three men of a type can be probed

}  // namespace

const int& tablebaseMaxPieces = maxPieces;

std::string tablebaseFolders() {
    std::string folders = settings.tablebasePath;
    const std::string own = pathIn(userDataFolder(), "tablebases");
    // The ";" separator is added only when a configured path precedes the user's folder.
    if (isFolder(own)) folders += (folders.empty() ? "" : ";") + own;
    return folders;
}

void initTablebases() {
    if (maxPieces >= 0) return;
    const std::string folders = tablebaseFolders();
    // With no folders, maxPieces stays -1, so a later call tries again.
    if (folders.empty()) return;
    std::vector<std::string> refused;
    maxPieces = kitInitialise(folders.c_str(), &refused);
    for (const std::string& line : refused) out("%s\n", line.c_str());
    if (!refused.empty()) outFlush();
    // No cache is allocated when no table registered; 0 keeps later calls from retrying.
    if (maxPieces <= 0) return;
    // Megabytes to bytes: 16 gives 16 << 20 = 16777216.
    const std::size_t bytes = std::size_t(settings.tablebaseCacheMb) << 20;
    cacheBlock = std::malloc(bytes);
    if (cacheBlock == nullptr) {
        // The registered files stay open; only the reported piece count drops to 0.
        maxPieces = 0;
        return;
    }
    cacheBytes = bytes;
    kitSetCache(cacheBlock, bytes);
}

std::size_t tablebaseCacheBytes() { return cacheBytes; }

void releaseTablebases() {
    // The cache is detached before it is freed, so the kit's reads (then uncached) never touch
    // freed memory.
    kitSetCache(nullptr, 0);
    std::free(cacheBlock);
    cacheBlock = nullptr;
    cacheBytes = 0;
    maxPieces = -1;
}

bool probeTablebases(const Position& pos, TablebaseResult* result) {
    int counts[10] = {};
    int lists[2][ListSlots] = {};
    // Highest square first: each type's slots are filled in descending order.
    for (int s = 63; s >= 0; --s) {
        const PieceCode p = pos.board[s];
        if (isEmpty(p) || typeOf(p) == King) continue;
        const int c = colourOf(p), t = typeOf(p);
        // White pawns to queens fill counts 0..4 and black's fill 5..9, the order kitFindTable
        // expects.
        int& n = counts[t + 5 * c];
        // A fourth man of a type has no slot; the count alone rules out a table.
        if (n < SlotsPerType) lists[c][t * SlotsPerType + n] = s;
        n++;
    }
    int table = kitFindTable(counts);
    if (table == 0) return false;
    lists[White][KingSlot] = pos.kingSquare[White];
    lists[Black][KingSlot] = pos.kingSquare[Black];
    int side = pos.side, invert = 0;
    const int* first = lists[White];
    const int* second = lists[Black];
    // The material is stored with black as the first side: black's list goes first, the side to
    // move becomes the table's side, and invert makes kitIndex flip ranks (s ^ 56).
    if (table < 0) {
        table = -table;
        side = pos.xside;
        first = lists[Black];
        second = lists[White];
        invert = 1;
    }
    if (!kitTableAvailable(table, side)) return false;
    // TbNoEnPassant lies outside 0..63, so kitIndex skips its en-passant test.
    const int ep = pos.epSquare >= 0 && pos.epSquare < 64 ? pos.epSquare : TbNoEnPassant;
    const std::uint64_t index = kitIndex(table, side, first, second, ep, invert);
    return kitProbe(table, side, index, result);
}
