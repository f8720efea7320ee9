// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol tests' view of the engine program: the shared EngineProcess
// harness, started in a scratch directory (with a zarn.cfg when asked) and
// with the user's configuration and data folders pointed into it (so no
// file of the developer's is read), plus the waits these tests need while
// the engine thinks: read until a line of some kind comes, or read for a
// while. Every line read on the way is kept in `seen`. Every wait has a
// time limit, so a hanging engine fails a test instead of stalling the suite.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/engine_process.h"

class ProtocolEngine {
public:
    // Standard input from a pipe, or from `inputFile` when given.
    explicit ProtocolEngine(const char* program = ZARN_ENGINE, const std::string& inputFile = "",
                            const std::string& configuration = "") {
        if (!configuration.empty()) dir_.write("zarn.cfg", configuration);
        EngineLaunch launch;
        launch.program = program;
        launch.workDir = dir_.path();
        launch.environment = {"XDG_CONFIG_HOME=" + dir_.file("config"), "XDG_DATA_HOME=" + dir_.file("data")};
        if (!inputFile.empty()) launch.stdinFile = inputFile;
        process_ = std::make_unique<EngineProcess>(launch);
    }

    void send(const std::string& line) { process_->send(line); }
    // The bytes as they are, without a line feed added.
    void sendRaw(const std::string& bytes) { process_->sendRaw(bytes); }
    void closeInput() { process_->closeInput(); }

    // The next line, or nothing after `timeoutMs` or at the end of the output.
    std::optional<std::string> line(int timeoutMs = 5000) { return process_->readLine(timeoutMs); }

    // The next `count` lines, each waited for with the default limit.
    std::vector<std::string> lines(int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            auto text = line();
            if (!text) break;
            out.push_back(*text);
        }
        return out;
    }

    // Reads lines until one satisfies `wanted`; returns it, or nothing.
    std::optional<std::string> until(const std::function<bool(const std::string&)>& wanted, int timeoutMs = 10000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (int left = msUntil(deadline)) {
            auto text = line(left);
            if (!text) return std::nullopt;
            seen.push_back(*text);
            if (wanted(*text)) return text;
        }
        return std::nullopt;
    }
    std::optional<std::string> untilPrefix(const std::string& prefix, int timeoutMs = 10000) {
        return until([&](const std::string& s) { return s.rfind(prefix, 0) == 0; }, timeoutMs);
    }

    // Lines arriving within `quietMs` of each other, until a pause.
    std::vector<std::string> drain(int quietMs = 300) {
        std::vector<std::string> out;
        while (auto text = line(quietMs)) {
            seen.push_back(*text);
            out.push_back(*text);
        }
        return out;
    }

    // Every line arriving within the next `ms`.
    std::vector<std::string> readFor(int ms) {
        std::vector<std::string> out;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (int left = msUntil(deadline)) {
            auto text = line(left);
            if (!text) break;
            seen.push_back(*text);
            out.push_back(*text);
        }
        return out;
    }

    // The exit code once the program ends within `timeoutMs`, else -1.
    int exitCode(int timeoutMs = 5000) { return process_->waitExit(timeoutMs); }

    std::vector<std::string> seen;

    // The working folder the engine was started in.
    const std::string& folder() const { return dir_.path(); }

private:
    using Clock = std::chrono::steady_clock;
    static int msUntil(Clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left > 0 ? int(left) : 0;
    }

    ScratchDir dir_;
    std::unique_ptr<EngineProcess> process_;
};

// The banner: name, notice, empty line.
inline void skipBanner(ProtocolEngine& engine) {
    auto name = engine.line();
    ASSERT_TRUE(name.has_value());
    engine.line();
    engine.line();
}

// The lines that come before the line `last` (which is read too).
inline std::vector<std::string> linesBefore(ProtocolEngine& engine, const std::string& last) {
    std::vector<std::string> out;
    engine.until([&](const std::string& l) {
        if (l == last) return true;
        out.push_back(l);
        return false;
    });
    return out;
}
