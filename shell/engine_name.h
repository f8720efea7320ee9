// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's name as the banner and both protocols print it, and the banner.
#pragma once

constexpr int EngineNameSize = 16;  // room for the edition name and a ".N" suffix
extern char engineName[EngineNameSize];

// The edition name, plus "." and a digit when the fifth character of the
// program's file name (the part of `invocation` after its last '/') is a
// digit 1..9: a program installed as zarn4 calls itself "Zarn 3.1.4".
// `invocation` may be null.
void setEngineName(const char* invocation);

// The line of the banner naming the years and the author.
extern const char BannerNotice[];

// The name, the notice line, and an empty line.
void printBanner();
