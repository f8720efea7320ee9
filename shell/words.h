// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting command lines into words and reading numbers from them, the same
// way for every command handler and for the configuration file.
#pragma once

#include <cstdint>

// Blanks separate the words of a command line.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Cuts the next word off the front of `text`: leading blanks are skipped,
// the word is ended in place at the next blank, and `text` is left just past
// it. Returns an empty text (never null) when no word is left.
char* cutWord(char*& text);

// ASCII lower case, in place.
void lowerCase(char* text);

// A decimal integer with an optional sign: conversion stops at the first
// other character, text that is no number gives 0, and values beyond the
// 32-bit range are held at its ends.
std::int32_t parseDecimal(const char* text);
