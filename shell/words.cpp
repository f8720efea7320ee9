// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/words.h"

char* cutWord(char*& text) {
    while (isBlank(*text)) ++text;
    char* word = text;
    while (*text != '\0' && !isBlank(*text)) ++text;
    // The blank after the word is overwritten with the terminator and skipped, so the next call
    // starts past it; at the string's end `text` stays on the terminator, and later calls return
    // empty words.
    if (*text != '\0') *text++ = '\0';
    return word;
}

void lowerCase(char* text) {
    for (; *text != '\0'; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = char(*text - 'A' + 'a');
}

std::int32_t parseDecimal(const char* text) {
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::int64_t value = 0;
    // One above INT32_MAX, so "-2147483648" gives exactly INT32_MIN, while a positive value of
    // that size is held to INT32_MAX at the return.
    constexpr std::int64_t limit = std::int64_t(INT32_MAX) + 1;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Capping after each digit keeps a long run of digits from overflowing the 64-bit sum.
        if (value > limit) value = limit;
    }
    if (negative) return std::int32_t(-value);
    return value > INT32_MAX ? INT32_MAX : std::int32_t(value);
}
