// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console_out.h"

#include <cstdio>
#include <vector>

// Sends formatted text to standard output, or to the sink set by setOutputSink; out, outv and
// outFlush all consult this one shared pointer.
static const OutputSink* currentSink = nullptr;

void setOutputSink(const OutputSink* sink) { currentSink = sink; }

void outv(const char* format, va_list args) {
    if (!currentSink) {
        std::vprintf(format, args);
        return;
    }
    // A replaced sink is a test's: the text is formatted whole, however long.
    va_list again;
    // The measuring vsnprintf uses up args, so the copy serves the writing pass.
    va_copy(again, args);
    // A null buffer only measures; zero or a negative length (a format error) writes nothing.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    if (length > 0) {
        std::vector<char> text(std::size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        currentSink->write(currentSink->context, text.data(), std::size_t(length));
    }
    va_end(again);
}

void out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    outv(format, args);
    va_end(args);
}

void outFlush() {
    if (currentSink)
        currentSink->flush(currentSink->context);
    else
        std::fflush(stdout);
}
