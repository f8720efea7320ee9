// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's worker threads: every chunk of a range goes to exactly one
// worker, and the files of the tables are the same byte for byte whatever
// the count of threads that made them. Quick enough for the thread
// sanitizer (make tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "tablebase/chunked_range.h"
#include "tablebase/generate.h"
#include "tablebase/signature.h"
#include "tablebase/table_file.h"
#include "tests/tablebase/small_tables.h"

namespace {

TEST(GeneratorThreads, EveryEntryOfARangeGoesToOneWorker) {
    struct Case {
        int threads;
        std::uint64_t size;
    } cases[] = {
        {1, 0},
        {1, 3 * tbgen::EntriesPerChunk + 5},
        {2, 1},
        {2, 7 * tbgen::EntriesPerChunk},
        {3, 10 * tbgen::EntriesPerChunk + 1},
        {MaxGeneratorThreads, 2 * tbgen::EntriesPerChunk - 1},
    };
    for (const Case& c : cases) {
        auto visits = std::make_unique<std::atomic<int>[]>(c.size + 1);
        std::atomic<bool> workerInRange{true}, chunkInRange{true};
        const std::thread::id caller = std::this_thread::get_id();
        bool betweenOnCaller = true, claimsInOrder = true;
        std::uint64_t lastClaim = 0;
        tbgen::forEachChunk(
            c.threads, c.size,
            [&](std::uint64_t begin, std::uint64_t end, int worker) {
                if (worker < 0 || worker >= c.threads) workerInRange = false;
                if (begin >= end || end > c.size || end - begin > tbgen::EntriesPerChunk) chunkInRange = false;
                for (std::uint64_t i = begin; i < end && i < c.size; ++i) visits[i]++;
            },
            [&](std::uint64_t claimed) {
                // Only the caller runs this, so plain variables suffice; a
                // call from another thread is a race the sanitizer reports.
                if (std::this_thread::get_id() != caller) betweenOnCaller = false;
                if (claimed < lastClaim || claimed > c.size) claimsInOrder = false;
                lastClaim = claimed;
            });
        const std::string what = std::to_string(c.threads) + " threads, " + std::to_string(c.size) + " entries";
        EXPECT_TRUE(workerInRange) << what;
        EXPECT_TRUE(chunkInRange) << what;
        EXPECT_TRUE(betweenOnCaller) << what;
        EXPECT_TRUE(claimsInOrder) << what;
        std::uint64_t wrong = 0;
        for (std::uint64_t i = 0; i < c.size; ++i) wrong += visits[i] != 1;
        EXPECT_EQ(wrong, 0u) << what;
    }
}

// Two tables whose mates take many layers, small enough for the sanitizer.
TEST(GeneratorThreads, FilesAreTheSameForAnyThreadCount) {
    std::vector<Signature> tables;
    for (const char* name : {"KQK", "KRK"}) {
        Signature sig;
        ASSERT_TRUE(parseSignature(name, &sig)) << name;
        tables.push_back(sig);
    }
    ScratchFolder reference("zarn-tb-threads1");
    ASSERT_FALSE(reference.path.empty());
    std::string error;
    ASSERT_TRUE(generateTables(reference.path, tables, 1, nullptr, nullptr, &error)) << error;
    for (int threads : {2, 3}) {
        ScratchFolder folder("zarn-tb-threads");
        ASSERT_FALSE(folder.path.empty());
        ASSERT_TRUE(generateTables(folder.path, tables, threads, nullptr, nullptr, &error)) << error;
        for (const Signature& sig : tables)
            for (int side = 0; side < 2; ++side) {
                const std::string name = tableFileName(sig, side);
                const std::vector<char> expected = readFile(reference.path + "/" + name);
                ASSERT_GT(expected.size(), std::size_t(TbHeaderBytes)) << name;
                EXPECT_TRUE(readFile(folder.path + "/" + name) == expected) << name << ", " << threads << " threads";
            }
    }
}

}  // namespace
