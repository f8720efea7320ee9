// SPDX-License-Identifier: GPL-3.0-or-later
// Debug output: the command log and the engine's own trace lines. Shown only
// when UCI mode and the debug flag are both on; flushed after every line.
#pragma once

void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
