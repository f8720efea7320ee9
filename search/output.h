// The search's progress lines in both protocols: the thinking line (xboard
// "post" line or UCI "info score ... pv"), the UCI MultiPV block, iteration
// start and current move lines, and the xboard analysis status line.
// Every format is written once, here.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/root_state.h"

// The score field of the UCI lines: "cp <centipawns>" or "mate <moves>"
// (negative when the engine is mated). Returns the kind, writes the value.
const char* uciScoreKind(int score, int* value);

// Thinking line for the best line of the root record. depth = displayed
// depth in quarter plies; below 1 the last line is printed again (used at a
// ponder hit). The best line is checked move by move: it is cut at the
// first move that cannot be played, and extended from the transposition
// table up to depth / OnePly moves.
void printSearchInfo(RootSearch& rs, int depth, int score);
// "info depth %d seldepth %d" at the start of an iteration (displayed plies).
void printIterationStart(int plies);
// "info currmove ..." for a root move and its number in the display order.
void printCurrentMove(Move move, int number, std::uint64_t nodes);
// The stored MultiPV lines, best first, up to the first empty record.
void printMultiPv(const RootSearch& rs);
// xboard "." while analysing: "stat01: ..." with the current root move of
// the running search; nothing when none runs.
void printAnalysisStatus();
// The first move of the running search's best line, 0 when none runs or it
// has none yet.
Move runningSearchBestMove();
