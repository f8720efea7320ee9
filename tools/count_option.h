// SPDX-License-Identifier: GPL-3.0-or-later
// A whole-number value of a tool's command-line option, "--name N", held
// within its range. Shared by the small tools that read counts.
#pragma once

#include <cstdio>
#include <cstdlib>

// N in lowest..highest into `out`; false after "PREFIXname must be
// lowest..highest" on standard error otherwise.
inline bool readCountOption(const char* prefix, const char* name, const char* text, int lowest, int highest,
                            int* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < lowest || value > highest) {
        std::fprintf(stderr, "%s%s must be %d..%d\n", prefix, name, lowest, highest);
        return false;
    }
    *out = int(value);
    return true;
}
