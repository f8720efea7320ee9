// SPDX-License-Identifier: GPL-3.0-or-later
// A counter that several threads read and add to without a lock, where a
// lost increment is acceptable (move-ordering history, statistics). Relaxed
// atomic loads and stores compile to plain moves on x86, so the counter costs
// what a plain integer costs while keeping concurrent use defined.
#pragma once

#include <atomic>
#include <type_traits>

template <typename T>
class RelaxedCounter {
public:
    RelaxedCounter() = default;
    constexpr RelaxedCounter(T value) : value_(value) {}
    RelaxedCounter(const RelaxedCounter&) = delete;
    RelaxedCounter& operator=(const RelaxedCounter&) = delete;

    operator T() const { return value_.load(std::memory_order_relaxed); }
    RelaxedCounter& operator=(T value) {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }
    // Read, add and write back as two steps: a concurrent add may be lost.
    // Wraps around at the end of the type's range.
    RelaxedCounter& operator+=(T amount) {
        using Bits = std::make_unsigned_t<T>;
        value_.store(T(Bits(value_.load(std::memory_order_relaxed)) + Bits(amount)), std::memory_order_relaxed);
        return *this;
    }
    RelaxedCounter& operator++() { return *this += T(1); }
    T operator++(int) {
        T before = *this;
        *this += T(1);
        return before;
    }

private:
    std::atomic<T> value_{};
};
