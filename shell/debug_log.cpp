// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/debug_log.h"

#include <cstdarg>

#include "common/settings.h"
#include "platform/console_out.h"

// Both the UCI and the debug flag must be set, so xboard mode never prints; every call flushes.
void debugPrint(const char* format, ...) {
    if (!hasFlag(FlagUci) || !hasFlag(FlagDebug)) return;
    va_list values;
    va_start(values, format);
    outv(format, values);
    va_end(values);
    outFlush();
}
