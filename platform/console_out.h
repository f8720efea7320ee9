// SPDX-License-Identifier: GPL-3.0-or-later
// Where the engine's text goes. Every line the engine prints passes through
// `out`, and `outFlush` ends a group of answers; by default both go to
// standard output. Tests install a sink of their own to read what would have
// been printed. Only the main thread prints.
#pragma once

#include <cstdarg>
#include <cstddef>

struct OutputSink {
    void (*write)(void* context, const char* text, std::size_t length);
    void (*flush)(void* context);
    void* context;
};

// nullptr puts standard output back. The sink must outlive its use.
void setOutputSink(const OutputSink* sink);

void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void outv(const char* format, va_list args);
void outFlush();
