// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/input_source.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

// A descriptor that fstat cannot examine counts as a File, so a closed standard input is read on
// demand. A character device is a Terminal only when isatty agrees, so /dev/null stays a File.
InputKind inputKindOf(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return InputKind::File;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return InputKind::Pipe;
    if (S_ISCHR(info.st_mode) && isatty(fd)) return InputKind::Terminal;
    return InputKind::File;
}

// Nothing to change for a terminal in canonical mode, so the descriptor is ignored.
void prepareTerminal(int) {}

bool waitForInput(int fd) {
    if (fd < 0) return false;  // poll would ignore it and wait for ever
    struct pollfd watch = {fd, POLLIN, 0};
    for (;;) {
        // A timeout of -1 waits without limit. A hang-up also counts as ready, so end of input
        // returns true; POLLNVAL (descriptor not open) returns false.
        int ready = poll(&watch, 1, -1);
        if (ready > 0) return (watch.revents & POLLNVAL) == 0;
        if (ready < 0 && errno != EINTR) return false;
    }
}

long readInput(int fd, char* buffer, std::size_t capacity) {
    for (;;) {
        // Only EINTR is retried; a count of 0 is end of input.
        ssize_t count = read(fd, buffer, capacity);
        if (count >= 0) return long(count);
        if (errno != EINTR) return -1;
    }
}
