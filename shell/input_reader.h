// SPDX-License-Identifier: GPL-3.0-or-later
// The input reader: moves raw bytes from standard input into the pending
// input buffer, and hands the main thread complete lines from it.
//
// A terminal or a pipe is read on a thread of its own, which blocks until
// the front end writes; a redirected file never blocks and is read on the
// main thread whenever no complete line is pending, so a file of any length
// is executed line by line.
//
// A line ends at a line feed, a carriage return and line feed, or a lone
// carriage return.
//
// The buffer never overflows: the reader reads at most its free space and
// waits while it is full of complete lines. A line too long to ever fit
// (InputBufferSize - 2 characters and more) is dropped up to its line end,
// and the main thread says so in the protocol's way when it takes the next
// line, and hands the line's start to the reader's lost-line handler, so
// that the protocol can react to what the line would have done. One dropped
// line is reported before the next is dropped: each gets its reaction, in
// the order of the input. The thread stops at a line that is itself the
// quit command, and at the end of the input, where it appends a quit line so
// that the engine ends in an orderly way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/event.h"
#include "platform/input_source.h"
#include "platform/spin_lock.h"

constexpr int InputBufferSize = 4096;  // bytes including the terminator
constexpr int DroppedStartSize = 24;   // the start of a dropped line kept for its message

struct InputReader {
    SpinLock lock;                  // guards pending, length, dropping, skipLineFeed and the dropped line
    char pending[InputBufferSize];  // text not yet taken; always zero-terminated
    std::int32_t length;            // bytes in pending
    bool dropping;                  // inside an over-long line, dropping up to its line end
    bool skipLineFeed;              // a line ended at a carriage return: a line feed next belongs to it
    std::int32_t droppedLines;      // over-long lines not yet reported
    char droppedStart[DroppedStartSize];  // the start of the last of them
    std::int32_t fd;
    InputKind kind;
    std::atomic<bool> ended;     // the reader has stopped: quit line, end of input or error
    AutoResetEvent arrived;      // signalled after bytes were added to pending
    char line[InputBufferSize];  // the last line taken (main thread only)
    // Called on the main thread with the start of a dropped line (at most
    // DroppedStartSize - 1 characters), after its report; none when null.
    void (*lostLine)(const char* start);
};

// The reader of standard input.
extern InputReader inputReader;

// Starts reading standard input (once, at start-up). With a redirected file
// this also sets the input-from-file bit of the option flags.
void startInputReader();

// The first complete line of the pending input without its line end, or
// null when no complete line is there. Never waits, except that a redirected
// file is read when nothing is pending. The text stays valid until the next
// call. An over-long line dropped before it is reported first, by a call
// of its own that returns null: "info string" in UCI mode, else an xboard
// error line (the engine speaks xboard until a protocol is chosen).
char* takeLine();

// Waits until the reader adds input or `milliseconds` pass, whichever comes
// first: a command is taken as soon as it arrives (the front end's clock runs
// from the moment it sends), and the wait never outlasts the limit.
void waitForInput(InputReader& reader, int milliseconds);

// True when the line (without line end) is the quit command alone: "quit" in
// any case, with nothing else on the line but blanks.
bool isQuitLine(const char* text, std::size_t length);

// The same on any reader, for tests: start reading descriptor `fd`.
void startInputReaderOn(InputReader& reader, int fd);
char* takeLineFrom(InputReader& reader);
