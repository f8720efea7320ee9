// SPDX-License-Identifier: GPL-3.0-or-later
// An informational line for the user, in the one form each protocol passes
// on without acting on it: "info string ..." under UCI, a "# ..." comment
// under xboard (also the engine's form before a protocol is chosen).
#pragma once

void printNote(const char* format, ...) __attribute__((format(printf, 1, 2)));
