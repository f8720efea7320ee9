// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/event.h"
#include "platform/spin_lock.h"
#include "platform/thread.h"

namespace {

// Three threads with 100000 increments each reach exactly 300000 only if no two increments
// overlap.
TEST(SpinLock, KeepsAPlainCounterExactUnderContention) {
    SpinLock lock;
    long counter = 0;  // guarded by lock
    auto work = [&] {
        for (int i = 0; i < 100000; ++i) {
            // One lock hold per increment, through SpinGuard.
            SpinGuard hold(lock);
            ++counter;
        }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 300000);
}

TEST(SpinLock, TryLockFailsWhileHeld) {
    SpinLock lock;
    // The lock does not nest: a second try from the thread that holds it fails.
    EXPECT_TRUE(spinTryLock(lock));
    EXPECT_FALSE(spinTryLock(lock));
    spinUnlock(lock);
    EXPECT_TRUE(spinTryLock(lock));
    spinUnlock(lock);
}

TEST(AtomicBits, TestAndSetReportsThePreviousState) {
    std::atomic<std::uint32_t> word{0x10};
    // The word starts as 0x10 (bit 4). Setting bit 3 reports false and gives 0x18; resetting bit 4
    // reports true and gives 0x08; bit 31 is the top bit, giving 0x80000008.
    EXPECT_FALSE(atomicBitTestAndSet(word, 3));
    EXPECT_TRUE(atomicBitTestAndSet(word, 3));
    EXPECT_EQ(word.load(), 0x18u);
    EXPECT_TRUE(atomicBitTestAndReset(word, 4));
    EXPECT_FALSE(atomicBitTestAndReset(word, 4));
    EXPECT_EQ(word.load(), 0x08u);
    EXPECT_FALSE(atomicBitTestAndSet(word, 31));
    EXPECT_EQ(word.load(), 0x80000008u);
}

TEST(AutoResetEvent, ASignalIsKeptUntilOneWaitTakesIt) {
    AutoResetEvent event;
    eventSet(event);
    eventSet(event);  // two signals before a wait still count once
    EXPECT_TRUE(eventWaitFor(event, 1000));
    // The one kept signal was taken, so this wait times out after 10 ms.
    EXPECT_FALSE(eventWaitFor(event, 10));
}

TEST(AutoResetEvent, WakesAThreadStartedDetached) {
    struct Shared {
        AutoResetEvent go;
        AutoResetEvent done;
        std::atomic<int> value{0};
    };
    static Shared shared;  // outlives the detached thread
    // The lambda captures nothing, so it converts to a plain function pointer; shared is passed as
    // its argument.
    ASSERT_TRUE(startThread(
        [](void* argument) {
            auto& s = *static_cast<Shared*>(argument);
            eventWait(s.go);
            s.value = 42;
            eventSet(s.done);
        },
        &shared));
    // Still 0: the thread blocks on go until it is set below.
    EXPECT_EQ(shared.value.load(), 0);
    eventSet(shared.go);
    ASSERT_TRUE(eventWaitFor(shared.done, 5000));
    EXPECT_EQ(shared.value.load(), 42);
}

TEST(Clock, MillisecondsAdvanceAcrossASleep) {
    std::uint32_t start = nowMs();
    sleepMs(20);
    // Unsigned subtraction gives the right elapsed time even if the 32-bit millisecond count wraps
    // between the two reads.
    EXPECT_GE(nowMs() - start, 20u);
    EXPECT_GT(calendarSeconds(), 1600000000);  // a date after 2020
}

}  // namespace
