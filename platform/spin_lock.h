// SPDX-License-Identifier: GPL-3.0-or-later
// Spin locks and atomic bit operations on 32-bit words, for the short
// critical sections shared between threads (pending input, split points,
// transposition entries). Nothing here sleeps or allocates.
#pragma once

#include <atomic>
#include <cstdint>

// 0 free, 1 held. Zero-initialised storage is a free lock.
struct SpinLock {
    std::atomic<std::int32_t> word{0};
};

// Test-and-test-and-set: spin reading the word while it is held, so that
// waiting threads do not keep the cache line bouncing, then retry the exchange.
inline void spinLock(SpinLock& lock) {
    while (lock.word.exchange(1, std::memory_order_acquire) != 0) {
        while (lock.word.load(std::memory_order_relaxed) != 0) {
#if defined(__i386__) || defined(__x86_64__)
            __builtin_ia32_pause();
#endif
        }
    }
}

inline bool spinTryLock(SpinLock& lock) {
    return lock.word.load(std::memory_order_relaxed) == 0 && lock.word.exchange(1, std::memory_order_acquire) == 0;
}

inline void spinUnlock(SpinLock& lock) { lock.word.store(0, std::memory_order_release); }

// Holds a spin lock for the lifetime of a scope.
class SpinGuard {
public:
    explicit SpinGuard(SpinLock& lock) : lock_(lock) { spinLock(lock_); }
    ~SpinGuard() { spinUnlock(lock_); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    SpinLock& lock_;
};

// Sets bit `bit` of the word; returns whether it was set before.
inline bool atomicBitTestAndSet(std::atomic<std::uint32_t>& word, int bit) {
    std::uint32_t mask = std::uint32_t(1) << bit;
    return (word.fetch_or(mask, std::memory_order_acquire) & mask) != 0;
}

// Clears bit `bit` of the word; returns whether it was set before.
inline bool atomicBitTestAndReset(std::atomic<std::uint32_t>& word, int bit) {
    std::uint32_t mask = std::uint32_t(1) << bit;
    return (word.fetch_and(~mask, std::memory_order_release) & mask) != 0;
}
