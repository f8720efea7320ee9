// SPDX-License-Identifier: GPL-3.0-or-later
// Everything a user can set, read directly by the floors that use it.
// Defaults, ranges, configuration keys and option names are the rows of the
// option table (shell/options.h); the configuration file, UCI setoption and a
// few xboard commands change the fields. Nothing is written back.
#pragma once

#include <cstdint>
#include <string>

#include "common/thread_count.h"

// optionFlags bits.
constexpr std::uint32_t FlagXboard = 1;
constexpr std::uint32_t FlagUci = 2;
constexpr std::uint32_t FlagPost = 4;
constexpr std::uint32_t FlagPonder = 8;
constexpr std::uint32_t FlagLearn = 16;
constexpr std::uint32_t FlagResign = 32;
constexpr std::uint32_t FlagComputer = 64;
constexpr std::uint32_t FlagDebug = 128;
constexpr std::uint32_t FlagKingTakesRook = 512;  // castling written as king takes rook
constexpr std::uint32_t FlagInputFile = 1024;
constexpr std::uint32_t FlagPreserveHash = 2048;
constexpr std::uint32_t FlagChess960 = 4096;  // UCI_Chess960: the next position is a Fischer random one
constexpr std::uint32_t FlagBestBookMove = 8192;  // a Polyglot book plays its heaviest move, not a weighted draw
constexpr std::uint32_t FlagShowWdl = 16384;  // UCI_ShowWDL: score lines carry win/draw/loss chances

struct EngineSettings {
    std::int32_t ttMask;            // transposition mask; the table holds mask + 4 entries
    std::string tablebasePath;      // any length the input allows; empty: no tablebases
    std::string bookFile;           // the book a user named, either format; empty: ZarnBook.bin where found
    std::int32_t tablebaseCacheMb;  // MB
    std::int32_t threads;
    std::uint32_t optionFlags;
    std::int32_t minorVsPawns;
    std::int32_t rookVsPawns;
    std::int32_t rookVsMinor;
    std::int32_t twoMinorsVsRook;
    std::int32_t threeMinorsVsQueen;
    std::int32_t twoRooksVsQueen;
    std::int32_t materialImportance;
    std::int32_t minEgtbDepth;      // plies
    std::int32_t drawContempt;      // centipawns
    std::int32_t pruningLevel;
    std::int32_t pruningType;       // 0 Normal, 1 Smart
    std::int32_t multiPv;
};

extern EngineSettings settings;


inline bool hasFlag(std::uint32_t flag) { return (settings.optionFlags & flag) != 0; }
inline void setFlag(std::uint32_t flag, bool on) {
    if (on)
        settings.optionFlags |= flag;
    else
        settings.optionFlags &= ~flag;
}
