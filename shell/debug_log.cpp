#include "shell/debug_log.h"

#include <cstdarg>
#include <cstdio>

#include "common/settings.h"

void debugPrint(const char* format, ...) {
    if (!hasFlag(FlagUci) || !hasFlag(FlagDebug)) return;
    va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
    std::fflush(stdout);
}
