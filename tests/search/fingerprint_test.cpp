// SPDX-License-Identifier: GPL-3.0-or-later
// The fingerprint of search and evaluation: the nodes of the benchmark
// positions, each searched to its depth with one thread from cleared tables
// of the default size. A change that alters the search or the evaluation
// changes this number; such a change records the new number here and says
// why in its commit message. A change that should not alter play keeps it.
#include "platform/check.h"
#include "search/bench.h"
#include "search_setup.h"

namespace {

constexpr std::uint64_t RecordedFingerprint = 6989428;
constexpr int DefaultHashMb = 64;  // the table size of an engine without zarn.cfg

TEST(Fingerprint, BenchmarkNodeTotalIsTheRecordedOne) {
    // Minutes with every move checked; the release build's run is the one that counts.
    if (AssertsEnabled) GTEST_SKIP() << "invariant checks are on in this build";
    prepareSearchTests();
    const int testHashMb = ttMegabytes(transTable.mask);
    ttResize(DefaultHashMb);
    std::uint64_t total = 0;
    for (const BenchPosition& b : benchPositions) total += searchBenchPosition(b.fen, b.depth, SearchOptions{}).nodes;
    ttResize(testHashMb);
    EXPECT_EQ(total, RecordedFingerprint);
}

}  // namespace
