// SPDX-License-Identifier: GPL-3.0-or-later
// Reads what the engine prints while an instance lives: the engine's output
// sink is pointed at a string instead of standard output.
#pragma once

#include <string>

#include "platform/console_out.h"

class CapturedOutput {
public:
    CapturedOutput() { setOutputSink(&sink_); }
    ~CapturedOutput() { setOutputSink(nullptr); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // What was printed since the last call, and forgets it.
    std::string take() {
        std::string text;
        text.swap(text_);
        return text;
    }

private:
    static void write(void* context, const char* text, std::size_t length) {
        static_cast<std::string*>(context)->append(text, length);
    }
    static void flush(void*) {}

    std::string text_;
    OutputSink sink_{write, flush, &text_};
};
