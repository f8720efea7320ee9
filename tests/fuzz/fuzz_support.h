// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz target shares: a quiet output sink, the input as a
// zero-terminated text, and the failure report. A target states an invariant with fuzzCheck; a broken one aborts,
// and libFuzzer saves the input that broke it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/position.h"
#include "platform/console_out.h"

namespace fuzz {

// The engine prints answers through its output sink; fuzzing drops them,
// unless ZARN_FUZZ_OUTPUT is set (to read what a saved input makes it say).
inline void silenceOutput() {
    static const OutputSink quiet{[](void*, const char*, std::size_t) {}, [](void*) {}, nullptr};
    if (!std::getenv("ZARN_FUZZ_OUTPUT")) setOutputSink(&quiet);
}

inline std::string asText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

[[noreturn]] inline void fail(const char* invariant, const char* detail) {
    std::fprintf(stderr, "fuzz invariant broken: %s (%s)\n", invariant, detail ? detail : "");
    std::abort();
}

}  // namespace fuzz

#define fuzzCheck(condition, detail) \
    do {                             \
        if (!(condition)) ::fuzz::fail(#condition, detail); \
    } while (0)
