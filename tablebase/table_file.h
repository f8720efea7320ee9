// SPDX-License-Identifier: GPL-3.0-or-later
// The file of one table for one side to move.
//
//   offset  size  field
//        0     8  magic "ZARNDTM" and byte 0x1A
//        8     4  version (1)
//       12     4  index scheme: 0 folded eightfold (no pawns), 1 left-right mirror (pawns)
//       16    16  material signature, "KQKR" and zero bytes
//       32     4  side to move: 0 the side written first, 1 the other
//       36     4  zero
//       40     8  entries (positions of the index scheme)
//       48     8  checksum of the entries (64-bit FNV-1a)
//       56     8  checksum of bytes 0..55
//       64     .  one byte per entry
// Numbers are little-endian; the entry bytes are those of
// encodeTableEntry. File names are NAME.w.ztb (the side written first to
// move) and NAME.b.ztb.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tablebase/result.h"
#include "tablebase/signature.h"

constexpr int TbHeaderBytes = 64;
constexpr std::uint32_t TbFileVersion = 1;

// An entry byte, from the side to move's view: 0 draw; 1..126 it mates with
// its n-th move (n = byte); 128..254 it is mated after n moves of its own
// (n = byte - 128, 128 mated now); 255 no position (an illegal placement or
// one folded onto another entry). 127 is never written and reads as no
// position.
constexpr std::uint8_t TbDraw = 0;
constexpr std::uint8_t TbLossBase = 128;
constexpr std::uint8_t TbNoPosition = 255;
constexpr int TbLongestMate = 126;  // moves a byte can hold

// The byte of a result; its moves are within 1..TbLongestMate for a win and
// 0..TbLongestMate for a loss.
constexpr std::uint8_t encodeTableEntry(const TablebaseResult& result) {
    switch (result.outcome) {
    case TablebaseOutcome::Win: return std::uint8_t(result.moves);
    case TablebaseOutcome::Loss: return std::uint8_t(TbLossBase + result.moves);
    default: return TbDraw;
    }
}

// The result of a byte; false for a byte that holds no position.
constexpr bool decodeTableEntry(std::uint8_t byte, TablebaseResult* result) {
    if (byte == TbDraw)
        *result = {TablebaseOutcome::Draw, 0};
    else if (byte <= TbLongestMate)
        *result = {TablebaseOutcome::Win, byte};
    else if (byte >= TbLossBase && byte < TbNoPosition)
        *result = {TablebaseOutcome::Loss, byte - TbLossBase};
    else
        return false;
    return true;
}

std::string tableFileName(const Signature& sig, int side);
std::uint64_t tableChecksum(const std::uint8_t* data, std::size_t n, std::uint64_t start);
constexpr std::uint64_t ChecksumStart = 0xcbf29ce484222325ULL;

// Writes the entries under a unique temporary name beside `path`, then
// renames it: a reader never sees a half-written table under its final
// name, and two writers of one table both succeed (the last rename wins).
bool writeTableFile(const std::string& path, const Signature& sig, int side, const std::vector<std::uint8_t>& data,
                    std::string* error);

// Checks a table file whole: header, size and both checksums. Only a
// regular file is read (a pipe or a device is refused, never waited on). On success
// the entries count is returned in *entries; otherwise *reason says why.
bool checkTableFile(const std::string& path, const Signature& sig, int side, std::uint64_t* entries,
                    std::string* reason);

// Reads a checked table file into memory (the generator's smaller tables).
bool loadTableFile(const std::string& path, const Signature& sig, int side, std::vector<std::uint8_t>* data,
                   std::string* reason);
