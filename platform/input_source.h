// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input as the operating system sees it: a terminal, a pipe or
// socket from a front end, or a redirected file. The kind decides whether
// the input reader needs a thread of its own (terminals and pipes block
// until the other side writes) or can read on demand (files never block).
#pragma once

#include <cstddef>

enum class InputKind { Terminal, Pipe, File };

constexpr int StandardInput = 0;  // descriptor

// What `fd` is. Regular files, block devices, character devices that are
// not terminals (/dev/null) and descriptors that cannot be examined (closed
// standard input) count as files: reading them never waits for a writer.
InputKind inputKindOf(int fd);

// Prepares a terminal for line input. A terminal in its usual canonical mode
// already delivers whole lines of keyboard input and has no window or mouse
// events to filter, so nothing is changed.
void prepareTerminal(int fd);

// Blocks without time limit until `fd` has bytes to read or has reached its
// end. Returns false when waiting is impossible (bad descriptor).
bool waitForInput(int fd);

// Reads at most `capacity` bytes, blocking. Returns the count read, 0 at end
// of input and -1 on a read error (an interrupted read is retried).
long readInput(int fd, char* buffer, std::size_t capacity);
