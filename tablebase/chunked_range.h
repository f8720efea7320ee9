// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's one way of using several cores: a range of entries cut
// into chunks of consecutive indices that worker threads take in turn from
// an atomic counter. Which thread takes which chunk depends on scheduling,
// so a body must give the same result whoever runs it: it writes only the
// entries of its own chunk, or writes shared bytes through atomics to values
// that do not depend on the order, and keeps its sums in its worker's slot.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace tbgen {

// Entries a worker takes at a time: small enough that the chunks of a
// three-man table (36,096 positions a side) go to several workers, large
// enough that the shared counter is touched once per thousands of entries.
constexpr std::uint64_t EntriesPerChunk = 4096;

// Calls body(begin, end, worker) for every chunk [begin, end) of [0, size),
// on at most `threads` threads: the caller is worker 0, the others are
// started here and joined before the return, so everything they wrote is
// visible to the caller afterwards. Worker numbers are below `threads`.
// After each of its chunks worker 0, and only it, calls between(claimed)
// with the count of entries taken by all workers so far: the one place for
// progress output. When the system refuses a thread, fewer workers share
// the chunks; the result is the same.
template <class Body, class Between>
void forEachChunk(int threads, std::uint64_t size, Body&& body, Between&& between) {
    const std::uint64_t chunks = (size + EntriesPerChunk - 1) / EntriesPerChunk;
    const int workers = int(std::min<std::uint64_t>(std::uint64_t(std::max(threads, 1)), std::max<std::uint64_t>(chunks, 1)));
    std::atomic<std::uint64_t> next{0};  // the next chunk to take
    auto work = [&](int worker) {
        for (;;) {
            const std::uint64_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= chunks) return;
            const std::uint64_t begin = k * EntriesPerChunk;
            body(begin, std::min(size, begin + EntriesPerChunk), worker);
            if (worker == 0) between(std::min(size, next.load(std::memory_order_relaxed) * EntriesPerChunk));
        }
    };
    std::vector<std::thread> helpers;
    for (int worker = 1; worker < workers; ++worker) {
        try {
            helpers.emplace_back(work, worker);
        } catch (const std::system_error&) {
            break;
        }
    }
    work(0);
    for (std::thread& t : helpers) t.join();
}

template <class Body>
void forEachChunk(int threads, std::uint64_t size, Body&& body) {
    forEachChunk(threads, size, body, [](std::uint64_t) {});
}

}  // namespace tbgen
