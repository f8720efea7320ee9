// SPDX-License-Identifier: GPL-3.0-or-later
// Internal consistency checks of debug builds. A build configured with
// ZARN_ASSERTS checks every ZARN_ASSERT and stops the program at the first
// that fails, naming the condition and its place; other builds compile the
// condition away, so it may be as costly as a full recomputation.
#pragma once

[[noreturn]] void assertionFailed(const char* condition, const char* file, int line);

#ifdef ZARN_ASSERTS
constexpr bool AssertsEnabled = true;
#define ZARN_ASSERT(condition) ((condition) ? void(0) : assertionFailed(#condition, __FILE__, __LINE__))
#else
constexpr bool AssertsEnabled = false;
#define ZARN_ASSERT(condition) void(0)
#endif
