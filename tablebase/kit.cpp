// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablebase/kit.h"

#include <atomic>
#include <new>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "board/types.h"
#include "platform/files.h"
#include "tablebase/index.h"
#include "tablebase/table_file.h"

namespace {

constexpr std::size_t BlockBytes = 4096;
constexpr int BlockBits = 22;  // blocks per file in a cache tag: 16 GB files at most

struct TableFiles {
    TbLayout layout;
    int fd[2] = {-1, -1};
};

std::vector<TableFiles> tables;  // [table number - 1]

// One cache slot. The writer makes `seq` odd, fills the words and the tag,
// and makes it even again; a reader trusts a word only when it saw the same
// even `seq` before and after reading it (a per-slot sequence lock).
struct CacheSlot {
    std::atomic<std::uint32_t> seq;
    std::atomic<std::uint32_t> tag;  // 0 empty, else block key + 1
};
CacheSlot* slots = nullptr;
std::uint32_t* slotWords = nullptr;  // BlockBytes / 4 words per slot
std::size_t slotCount = 0;

void closeAll() {
    for (TableFiles& t : tables)
        for (int& fd : t.fd)
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
}

std::vector<std::string> splitPaths(const char* paths) {
    std::vector<std::string> list;
    std::string current;
    auto flush = [&] {
        std::size_t a = current.find_first_not_of(" \t");
        std::size_t b = current.find_last_not_of(" \t");
        if (a != std::string::npos) list.push_back(current.substr(a, b - a + 1));
        current.clear();
    };
    for (const char* c = paths; *c != '\0'; ++c) {
        if (*c == ',' || *c == ';')
            flush();
        else
            current += *c;
    }
    flush();
    return list;
}

// Reads `length` bytes at `offset` of the entries; false on a short read.
bool readEntries(int fd, std::uint64_t offset, void* buffer, std::size_t length) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        ssize_t n = ::pread(fd, p, length, off_t(TbHeaderBytes + offset));
        if (n <= 0) return false;
        p += n;
        offset += std::uint64_t(n);
        length -= std::size_t(n);
    }
    return true;
}

// The entry byte through the cache; -1 when the file cannot be read.
int cachedEntry(int table, int side, std::uint64_t index) {
    const TableFiles& t = tables[std::size_t(table - 1)];
    const int fd = t.fd[side];
    const std::uint64_t block = index / BlockBytes;
    const std::size_t within = std::size_t(index % BlockBytes);
    if (slotCount == 0) {
        std::uint8_t byte;
        return readEntries(fd, index, &byte, 1) ? byte : -1;
    }
    const std::uint32_t tag = ((std::uint32_t(table * 2 + side) << BlockBits) | std::uint32_t(block)) + 1;
    const std::size_t s = std::size_t((std::uint64_t(tag) * 0x9E3779B1u) % slotCount);
    CacheSlot& slot = slots[s];
    std::uint32_t* words = slotWords + s * (BlockBytes / 4);

    std::uint32_t before = slot.seq.load(std::memory_order_acquire);
    // Acquire loads: a word (or tag) a writer stored orders that writer's
    // claim of the slot before the second look at the sequence, which then
    // differs and rejects the read. On x86 they are plain loads.
    if ((before & 1) == 0 && slot.tag.load(std::memory_order_acquire) == tag) {
        std::uint32_t word = __atomic_load_n(&words[within / 4], __ATOMIC_ACQUIRE);
        if (slot.seq.load(std::memory_order_relaxed) == before) return int((word >> (8 * (within % 4))) & 0xFF);
    }

    // A miss: read the block, then keep it unless another thread is filling
    // the slot this moment (that thread's block wins; nobody waits).
    alignas(4) static thread_local std::uint8_t buffer[BlockBytes];
    const std::uint64_t first = block * BlockBytes;
    const std::uint64_t left = t.layout.size - first;
    const std::size_t length = left < BlockBytes ? std::size_t(left) : BlockBytes;
    if (!readEntries(fd, first, buffer, length)) return -1;
    std::memset(buffer + length, TbNoPosition, BlockBytes - length);
    std::uint32_t seq = slot.seq.load(std::memory_order_relaxed);
    if ((seq & 1) == 0 && slot.seq.compare_exchange_strong(seq, seq + 1, std::memory_order_acq_rel)) {
        // Release stores: each keeps the claim above before it, for the
        // readers' acquire loads.
        slot.tag.store(0, std::memory_order_release);
        for (std::size_t w = 0; w < BlockBytes / 4; ++w) {
            std::uint32_t word;
            std::memcpy(&word, buffer + 4 * w, 4);
            __atomic_store_n(&words[w], word, __ATOMIC_RELEASE);
        }
        slot.tag.store(tag, std::memory_order_relaxed);
        slot.seq.store(seq + 2, std::memory_order_release);
    }
    return buffer[within];
}

bool validTable(int table) { return table >= 1 && std::size_t(table) <= tables.size(); }

}  // namespace

int kitInitialise(const char* paths, std::vector<std::string>* messages) {
    closeAll();
    const std::vector<Signature>& list = storedSignatures();
    tables.assign(list.size(), TableFiles{});
    for (std::size_t i = 0; i < list.size(); ++i) tables[i].layout = makeLayout(list[i]);
    int largest = 0;
    for (const std::string& folder : splitPaths(paths == nullptr ? "" : paths)) {
        for (std::size_t i = 0; i < list.size(); ++i)
            for (int side = 0; side < 2; ++side) {
                if (tables[i].fd[side] >= 0) continue;  // an earlier folder gave it
                const std::string path = folder + "/" + tableFileName(list[i], side);
                FileOpen opened;
                int fd = openRegularFile(path.c_str(), O_RDONLY, &opened);
                if (fd < 0 && opened == FileOpen::Missing) continue;
                std::string reason = fileOpenReason(opened);
                std::uint64_t entries = 0;
                if (fd >= 0 && !checkTableFile(path, list[i], side, &entries, &reason)) {
                    ::close(fd);
                    fd = -1;
                }
                if (fd < 0) {
                    if (messages) messages->push_back("tablebase file refused: " + path + " (" + reason + ")");
                    continue;
                }
                tables[i].fd[side] = fd;
                if (signatureMen(list[i]) > largest) largest = signatureMen(list[i]);
            }
    }
    return largest;
}

int kitTableCount() {
    // A lone half answers the probes of its side to move, but a table is
    // counted only when both sides are there.
    int count = 0;
    for (const TableFiles& t : tables)
        if (t.fd[0] >= 0 && t.fd[1] >= 0) count++;
    return count;
}

void kitSetCache(void* block, std::size_t bytes) {
    const std::size_t per = BlockBytes + sizeof(CacheSlot);
    slotCount = block == nullptr ? 0 : bytes / per;
    if (slotCount == 0) {
        slots = nullptr;
        slotWords = nullptr;
        return;
    }
    // Slot records first, then the blocks (both 4-byte aligned).
    slots = static_cast<CacheSlot*>(block);
    for (std::size_t i = 0; i < slotCount; ++i) {
        new (&slots[i].seq) std::atomic<std::uint32_t>(0);
        new (&slots[i].tag) std::atomic<std::uint32_t>(0);
    }
    slotWords = reinterpret_cast<std::uint32_t*>(slots + slotCount);
}

int kitFindTable(const int counts[10]) { return tableForCounts(counts); }

bool kitTableAvailable(int table, int side) {
    return validTable(table) && (side == 0 || side == 1) && tables[std::size_t(table - 1)].fd[side] >= 0;
}

std::uint64_t kitIndex(int table, int side, const int* firstList, const int* secondList, int epSquare, int invert) {
    if (!validTable(table) || (side != 0 && side != 1)) return NoIndex;
    const TbLayout& layout = tables[std::size_t(table - 1)].layout;
    const int flip = invert ? 56 : 0;  // the first side's pawns move up in the table
    int squares[TablebaseMaxMen];
    int used[2][TbPieceTypes] = {};
    squares[0] = firstList[15];
    squares[1] = secondList[15];
    for (int i = 2; i < layout.men; ++i) {
        const int c = layout.colour[i], t = layout.type[i];
        squares[i] = (c == 0 ? firstList : secondList)[t * 3 + used[c][t]++];
    }
    for (int i = 0; i < layout.men; ++i) {
        if (squares[i] < 0 || squares[i] > 63) return NoIndex;
        squares[i] ^= flip;
    }
    if (epSquare >= 0 && epSquare < 64) {
        // A pawn of the side to move beside the pawn that just moved two squares.
        const int ep = epSquare ^ flip;
        const int from = side == 0 ? ep - 8 : ep + 8;
        for (int i = 2; i < layout.men; ++i)
            if (layout.colour[i] == side && layout.type[i] == Pawn && rankOf(squares[i]) == rankOf(from) &&
                (fileOf(squares[i]) - fileOf(from) == 1 || fileOf(from) - fileOf(squares[i]) == 1))
                return NoIndex;
    }
    return encodeIndex(layout, squares);
}

bool kitProbe(int table, int side, std::uint64_t index, TablebaseResult* result) {
    if (!kitTableAvailable(table, side)) return false;
    if (index >= tables[std::size_t(table - 1)].layout.size) return false;
    const int byte = cachedEntry(table, side, index);
    return byte >= 0 && decodeTableEntry(std::uint8_t(byte), result);
}
