// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablebase/table_file.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "tablebase/index.h"

namespace {

// Compared with the first eight bytes of a file before anything else in its header is trusted, and
// written by buildHeader, so both sides use the same bytes.
constexpr char Magic[8] = {'Z', 'A', 'R', 'N', 'D', 'T', 'M', 0x1A};
// checkTableFile hashes the entries in pieces of this many bytes (1 MiB), so checking a table
// never holds all of it in memory.
constexpr std::size_t ChunkBytes = 1 << 20;

// Low byte first whatever the host's byte order: 0x01020304 is written as 04 03 02 01.
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void put64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
// Inverse of put32: starts at the highest byte and shifts each lower byte in after it.
std::uint32_t get32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
std::uint64_t get64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// Zeroing first leaves the name's padding and bytes 36..39 zero, so two headers for one table
// compare equal byte for byte; openChecked relies on that when it rebuilds the header it expects.
void buildHeader(std::uint8_t* h, const Signature& sig, int side, std::uint64_t entries, std::uint64_t sum) {
    std::memset(h, 0, TbHeaderBytes);
    std::memcpy(h, Magic, sizeof Magic);
    put32(h + 8, TbFileVersion);
    put32(h + 12, signatureHasPawns(sig) ? 1 : 0);
    std::string name = signatureName(sig);
    std::memcpy(h + 16, name.data(), name.size());
    put32(h + 32, std::uint32_t(side));
    put64(h + 40, entries);
    put64(h + 48, sum);
    // Must be set last: it hashes bytes 0..55, so the entries count and the entries checksum are
    // covered too.
    put64(h + 56, tableChecksum(h, 56, ChecksumStart));
}

// Opens and checks the header and the size; leaves the file at the entries.
std::FILE* openChecked(const std::string& path, const Signature& sig, int side, std::uint64_t* entries,
                       std::uint64_t* sum, std::string* reason) {
    FileOpen opened;
    std::FILE* f = openRegularStream(path.c_str(), "rb", &opened);
    if (f == nullptr) {
        *reason = fileOpenReason(opened);
        return nullptr;
    }
    std::uint8_t h[TbHeaderBytes];
    // The count comes from the material's index layout, not from the file, so a header or a file
    // size that disagrees with it is refused.
    const std::uint64_t expected = makeLayout(sig).size;
    std::uint8_t want[TbHeaderBytes];
    // Cheap checks come first. The rebuilt header borrows the file's own entries checksum, which
    // cannot be known before the entries are read, so that field is left to checkTableFile and
    // loadTableFile while scheme, name, side, count and header checksum must all match.
    if (std::fread(h, 1, TbHeaderBytes, f) != std::size_t(TbHeaderBytes)) {
        *reason = "shorter than its header";
    } else if (std::memcmp(h, Magic, sizeof Magic) != 0) {
        *reason = "not a Zarn table";
    } else if (get32(h + 8) != TbFileVersion) {
        *reason = "unknown version";
    } else if (get64(h + 56) != tableChecksum(h, 56, ChecksumStart)) {
        *reason = "damaged header";
    } else if (buildHeader(want, sig, side, expected, get64(h + 48)), std::memcmp(h, want, TbHeaderBytes) != 0) {
        *reason = "header names another table";
    } else if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) != long(TbHeaderBytes + expected) ||
               std::fseek(f, TbHeaderBytes, SEEK_SET) != 0) {
        *reason = "wrong size";
    } else {
        *entries = expected;
        *sum = get64(h + 48);
        // The last seek of the size test left the stream at the first entry byte.
        return f;
    }
    std::fclose(f);
    return nullptr;
}

}  // namespace

// KQKR with side 1 gives KQKR.b.ztb; the name comes from signatureName, so its letters are in the
// canonical order.
std::string tableFileName(const Signature& sig, int side) {
    return signatureName(sig) + (side == 0 ? ".w.ztb" : ".b.ztb");
}

// Passing a previous result as start continues the hash, so hashing data in pieces gives the same
// value as hashing it whole.
std::uint64_t tableChecksum(const std::uint8_t* data, std::size_t n, std::uint64_t start) {
    std::uint64_t h = start;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

bool writeTableFile(const std::string& path, const Signature& sig, int side, const std::vector<std::uint8_t>& data,
                    std::string* error) {
    // A temporary of its own: generators sharing a folder never write into
    // each other's file.
    ReplacingFile file;
    if (!file.open(path)) {
        *error = "cannot create a temporary file beside " + path;
        return false;
    }
    std::FILE* f = file.file();
    std::uint8_t h[TbHeaderBytes];
    // The header holds the entries checksum, so it is computed over all the data before anything
    // is written.
    buildHeader(h, sig, side, data.size(), tableChecksum(data.data(), data.size(), ChecksumStart));
    const bool ok = std::fwrite(h, 1, TbHeaderBytes, f) == std::size_t(TbHeaderBytes) &&
                    std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (ok && file.commit()) return true;
    *error = "cannot write " + path;
    return false;
}

bool checkTableFile(const std::string& path, const Signature& sig, int side, std::uint64_t* entries,
                    std::string* reason) {
    std::uint64_t sum = 0;
    std::FILE* f = openChecked(path, sig, side, entries, &sum, reason);
    if (f == nullptr) return false;
    std::vector<std::uint8_t> chunk(ChunkBytes);
    // A short read breaks out with left above zero, which is reported below as unreadable rather
    // than as a checksum mismatch.
    std::uint64_t h = ChecksumStart, left = *entries;
    while (left > 0) {
        std::size_t n = left < ChunkBytes ? std::size_t(left) : ChunkBytes;
        if (std::fread(chunk.data(), 1, n, f) != n) break;
        h = tableChecksum(chunk.data(), n, h);
        left -= n;
    }
    std::fclose(f);
    if (left != 0) {
        *reason = "cannot be read";
        return false;
    }
    if (h != sum) {
        *reason = "damaged entries (checksum)";
        return false;
    }
    return true;
}

bool loadTableFile(const std::string& path, const Signature& sig, int side, std::vector<std::uint8_t>* data,
                   std::string* reason) {
    std::uint64_t entries = 0, sum = 0;
    std::FILE* f = openChecked(path, sig, side, &entries, &sum, reason);
    if (f == nullptr) return false;
    data->resize(std::size_t(entries));
    bool ok = std::fread(data->data(), 1, data->size(), f) == data->size();
    std::fclose(f);
    if (!ok) {
        *reason = "cannot be read";
        return false;
    }
    if (tableChecksum(data->data(), data->size(), ChecksumStart) != sum) {
        *reason = "damaged entries (checksum)";
        return false;
    }
    return true;
}
