#include "search/tt.h"

#include <cstdlib>
#include <cstring>

#include "common/settings.h"
#include "eval/pawn_table.h"

TransEntry* transTable = nullptr;
std::uint8_t* spareBlock = nullptr;
int searchAge = 0;
std::uint32_t ageWeight[64];

std::int32_t ttMaskForMegabytes(long long megabytes) {
    long long kb = megabytes * 1024;
    if (kb < 8192) kb = 8192;
    if (kb > 1048576) kb = 1048576;
    long long entries = kb * 1024 / 16;
    int n = 9;
    while ((1LL << (n + 1)) <= entries) ++n;
    return std::int32_t((1LL << n) - 2);
}

static TransEntry* allocateEntries(std::int32_t mask) {
    std::size_t bytes = (std::size_t(mask) + 4) * sizeof(TransEntry);
    return static_cast<TransEntry*>(std::calloc(1, bytes));
}

bool ttAllocate() {
    ttFree();
    transTable = allocateEntries(settings.ttMask);
    spareBlock = static_cast<std::uint8_t*>(std::calloc(1, SpareBlockBytes));
    return transTable != nullptr;
}

void ttFree() {
    std::free(transTable);
    transTable = nullptr;
    std::free(spareBlock);
    spareBlock = nullptr;
}

void ttResize(long long megabytes) {
    std::int32_t mask = ttMaskForMegabytes(megabytes);
    TransEntry* fresh = allocateEntries(mask);
    if (!fresh) return;  // keep the table we have
    std::free(transTable);
    transTable = fresh;
    settings.ttMask = mask;
}

void ttClearAll() {
    if (transTable) std::memset(transTable, 0, (std::size_t(settings.ttMask) + 4) * sizeof(TransEntry));
    clearPawnTables();
}

void ttNewSearch() {
    searchAge = (searchAge + 1) & 63;
    for (int i = 0; i < 64; ++i) ageWeight[i] = std::uint32_t((((searchAge - i) & 63) + 1) * 256);
}
