// SPDX-License-Identifier: GPL-3.0-or-later
// The generator of the distance-to-mate tables: retrograde analysis of
// every position of a material, both sides to move, with captures and
// promotions valued through the smaller tables (generated first when their
// files are not in the folder yet).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tablebase/signature.h"

constexpr int MaxGeneratorThreads = 64;  // worker threads of one generation

struct GenerateReport {
    std::string name;
    double seconds = 0;
    std::uint64_t fileBytes = 0;    // both files
    std::uint64_t workBytes = 0;    // memory of the analysis arrays
    int longestMate = 0;            // moves, either side to move
};

// The tables of `wanted` and every table they lead to, written to `folder`
// (an existing valid file is used instead of generating it again), with
// `threads` worker threads (1..MaxGeneratorThreads) sharing the entries of
// each table: the files are the same for any count. Progress lines, with
// an estimate of the time left, go to `progress` when it is not null; one
// thread writes them. Returns false with *error set on a failure.
bool generateTables(const std::string& folder, const std::vector<Signature>& wanted, int threads,
                    std::FILE* progress, std::vector<GenerateReport>* reports, std::string* error);

// Checks `samples` random entries of each side of each table (every entry
// when samples is 0): each stored value must equal the best of the values
// its moves lead to. Mismatches are counted in *mismatches.
bool verifyTables(const std::string& folder, const std::vector<Signature>& which, std::uint64_t samples,
                  std::FILE* progress, std::uint64_t* mismatches, std::string* error);

// The materials of 3..men men, in generation order.
std::vector<Signature> signaturesUpTo(int men);
