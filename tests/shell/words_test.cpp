// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Takes the text by value so that cutWord can write into its own copy. It collects words until
// cutWord hands back an empty one, which the cases below show happens at the end of input,
// including after trailing blanks.
static std::vector<std::string> allWords(std::string text) {
    std::vector<std::string> words;
    char* cursor = text.data();
    for (char* word = cutWord(cursor); *word != '\0'; word = cutWord(cursor)) words.push_back(word);
    return words;
}

TEST(CutWord, SplitsAtSpacesAndTabsSkippingRuns) {
    EXPECT_EQ(allWords("go wtime 900\tbtime  700"), (std::vector<std::string>{"go", "wtime", "900", "btime", "700"}));
    EXPECT_EQ(allWords("  \t quit \t "), (std::vector<std::string>{"quit"}));
    EXPECT_TRUE(allWords("").empty());
    EXPECT_TRUE(allWords(" \t ").empty());
}

TEST(CutWord, LeavesTheRestOfTheLineForTheHandler) {
    std::string line = "setboard 8/8/8 w - -";
    char* cursor = line.data();
    EXPECT_STREQ(cutWord(cursor), "setboard");
    // The cursor now sits just past the single separator after the first word, and the rest of the
    // line is left untouched.
    EXPECT_STREQ(cursor, "8/8/8 w - -");
}

TEST(LowerCase, ChangesAsciiLettersOnly) {
    std::string text = "QuIt \xC4 Z9";
    lowerCase(text.data());
    // The non-ASCII byte and the digit pass through unchanged.
    EXPECT_EQ(text, "quit \xC4 z9");
}

TEST(ParseDecimal, ConvertsLikeALeadingNumber) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Parsing stops at the first non-digit, a leading blank yields 0, and values out of range
    // saturate to INT32_MAX or INT32_MIN.
    const Case cases[] = {
        {"64", 64},
        {"-500", -500},
        {"+7", 7},
        {"0:30", 0},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {" 5", 0},
        {"2147483647", INT32_MAX},
        {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
    };
    // The quoted text names which case failed.
    for (const Case& c : cases) EXPECT_EQ(parseDecimal(c.text), c.value) << '"' << c.text << '"';
}
