// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/note.h"

#include <cstdarg>

#include "common/settings.h"
#include "platform/console_out.h"

void printNote(const char* format, ...) {
    // The prefix is chosen on each call, so notes follow a later protocol switch.
    out(hasFlag(FlagUci) ? "info string " : "# ");
    va_list args;
    va_start(args, format);
    outv(format, args);
    va_end(args);
    // Each note is one whole line, flushed at once.
    out("\n");
    outFlush();
}
