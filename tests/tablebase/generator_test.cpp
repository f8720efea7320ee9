// SPDX-License-Identifier: GPL-3.0-or-later
// The generator: signatures, the longest mates of the basic endings, and
// its self-check over the tables generated for the test run.
#include <gtest/gtest.h>

#include <filesystem>

#include "tablebase/generate.h"
#include "tablebase/index.h"
#include "tablebase/signature.h"
#include "tablebase/table_file.h"
#include "tests/tablebase/small_tables.h"

namespace {

TEST(Signatures, ParseAndNameMaterials) {
    struct Case {
        const char* text;
        bool ok;
        const char* name;
    } cases[] = {
        {"KQKR", true, "KQKR"},   {"kqkr", true, "KQKR"},   {"KPRKR", true, "KRPKR"},
        {"KNBKN", true, "KBNKN"}, {"KQK", true, "KQK"},     {"KK", true, "KK"},
        {"KQ", false, ""},        {"QKK", false, ""},       {"KQRPKN", false, ""},
        {"KXK", false, ""},       {"KKK", false, ""},       {"", false, ""},
    };
    for (const Case& c : cases) {
        Signature sig;
        ASSERT_EQ(parseSignature(c.text, &sig), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(signatureName(sig), c.name) << c.text;
        }
    }
}

// Every capture or promotion leads to a table earlier in the list, and the
// list holds each material once, in its stored orientation.
TEST(Signatures, StoredListCountsEveryMaterialOnce) {
    const std::vector<Signature>& list = storedSignatures();
    EXPECT_EQ(signaturesUpTo(3).size(), 5u);
    EXPECT_EQ(signaturesUpTo(4).size(), 35u);
    EXPECT_EQ(list.size(), 145u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(isStoredOrientation(list[i])) << signatureName(list[i]);
        EXPECT_EQ(tableNumber(list[i]), int(i + 1)) << signatureName(list[i]);
    }
}

// A position and its mirror images share one entry, and the entry's
// squares index back to it.
TEST(IndexSchemes, MirrorImagesShareAnEntry) {
    Signature kqkr, krpkr;
    parseSignature("KQKR", &kqkr);
    parseSignature("KRPKR", &krpkr);
    const TbLayout pawnless = makeLayout(kqkr), pawns = makeLayout(krpkr);
    const int a[4] = {6, 40, 27, 63};       // g1, a6, d4, h8
    const int mirrored[4] = {1, 47, 28, 56};  // files mirrored
    const int flipped[4] = {62, 16, 35, 7};   // ranks mirrored
    const int turned[4] = {48, 5, 27, 63};    // files and ranks exchanged
    const std::uint64_t index = encodeIndex(pawnless, a);
    ASSERT_NE(index, NoIndex);
    EXPECT_EQ(encodeIndex(pawnless, mirrored), index);
    EXPECT_EQ(encodeIndex(pawnless, flipped), index);
    EXPECT_EQ(encodeIndex(pawnless, turned), index);
    int back[4];
    ASSERT_TRUE(decodeIndex(pawnless, index, back));
    EXPECT_EQ(encodeIndex(pawnless, back), index);
    // With pawns only the file mirror applies: KRPKR with the pawn on c2.
    const int withPawn[5] = {6, 40, 27, 10, 63};
    const int withPawnMirrored[5] = {1, 47, 28, 13, 56};
    const int withPawnFlipped[5] = {62, 16, 35, 50, 7};
    EXPECT_EQ(encodeIndex(pawns, withPawn), encodeIndex(pawns, withPawnMirrored));
    EXPECT_NE(encodeIndex(pawns, withPawn), encodeIndex(pawns, withPawnFlipped));
    const int pawnOnLastRank[5] = {6, 40, 27, 58, 63};
    const int kingsTouching[4] = {0, 9, 27, 63};
    EXPECT_EQ(encodeIndex(pawns, pawnOnLastRank), NoIndex);
    EXPECT_EQ(encodeIndex(pawnless, kingsTouching), NoIndex);
}

int longestMate(const std::string& folder, const char* name) {
    Signature sig;
    parseSignature(name, &sig);
    int longest = 0;
    for (int side = 0; side < 2; ++side) {
        std::vector<std::uint8_t> bytes;
        std::string reason;
        EXPECT_TRUE(loadTableFile(folder + "/" + tableFileName(sig, side), sig, side, &bytes, &reason)) << reason;
        for (std::uint8_t b : bytes) {
            TablebaseResult r;
            if (decodeTableEntry(b, &r) && r.outcome == TablebaseOutcome::Win && r.moves > longest) longest = r.moves;
        }
    }
    return longest;
}

TEST(Generator, LongestMatesAgreeWithThePublishedFigures) {
    ASSERT_TRUE(smallTables().ok);
    struct Case {
        const char* table;
        int moves;
    } cases[] = {{"KQK", 10}, {"KRK", 16}, {"KPK", 28}, {"KQKR", 35}, {"KBK", 0}, {"KNK", 0}};
    for (const Case& c : cases) EXPECT_EQ(longestMate(smallTables().all, c.table), c.moves) << c.table;
}

TEST(Generator, EveryStoredValueIsTheBestOfItsMoves) {
    ASSERT_TRUE(smallTables().ok);
    std::uint64_t wrong = 1;
    std::string error;
    // Every entry of the three-man tables, a large sample of KQKR.
    ASSERT_TRUE(verifyTables(smallTables().all, signaturesUpTo(3), 0, nullptr, &wrong, &error)) << error;
    EXPECT_EQ(wrong, 0u);
    Signature kqkr;
    parseSignature("KQKR", &kqkr);
    ASSERT_TRUE(verifyTables(smallTables().all, {kqkr}, 100000, nullptr, &wrong, &error)) << error;
    EXPECT_EQ(wrong, 0u);
}

// A damaged table is caught by the self-check: one changed entry of KRK.
TEST(Generator, SelfCheckFindsAChangedEntry) {
    ASSERT_TRUE(smallTables().ok);
    char folderTemplate[] = "/tmp/zarn-tb-check-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    Signature krk;
    parseSignature("KRK", &krk);
    std::vector<std::uint8_t> bytes[2];
    std::string reason;
    for (int side = 0; side < 2; ++side)
        ASSERT_TRUE(loadTableFile(smallTables().all + "/" + tableFileName(krk, side), krk, side, &bytes[side],
                                  &reason));
    for (std::uint8_t& b : bytes[0]) {
        TablebaseResult r;
        if (decodeTableEntry(b, &r) && r.outcome == TablebaseOutcome::Win) {
            b = encodeTableEntry({TablebaseOutcome::Win, r.moves + 1});  // a win one move longer than it is
            break;
        }
    }
    for (int side = 0; side < 2; ++side)
        ASSERT_TRUE(writeTableFile(folder + "/" + tableFileName(krk, side), krk, side, bytes[side], &reason));
    std::uint64_t wrong = 0;
    ASSERT_TRUE(verifyTables(folder, {krk}, 0, nullptr, &wrong, &reason)) << reason;
    EXPECT_GE(wrong, 1u);
    // Nothing is left under a temporary name.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().extension(), ".ztb") << entry.path();
    std::filesystem::remove_all(folder);
}

}  // namespace
