// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/check.h"

#include <cstdio>
#include <cstdlib>

// Prints the failed condition and its place to standard error, flushes it, then aborts.
void assertionFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}
