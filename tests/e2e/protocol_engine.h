// The real engine program behind two pipes, for the protocol tests: lines
// go in, lines come out and are compared exactly. Every wait has a time
// limit, so a hanging engine fails a test instead of stalling the suite.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class ProtocolEngine {
public:
    // Starts `program` in a fresh working directory, with standard input
    // from a pipe, or from `inputFile` when given. The directory holds a
    // zarn.cfg with `configuration` when that is not empty.
    explicit ProtocolEngine(const char* program = ZARN_ENGINE, const std::string& inputFile = "",
                            const std::string& configuration = "") {
        char dirTemplate[] = "/tmp/zarn-e2e-XXXXXX";
        directory_ = mkdtemp(dirTemplate) ? dirTemplate : "/tmp";
        if (!configuration.empty()) {
            std::FILE* file = std::fopen((directory_ + "/zarn.cfg").c_str(), "w");
            if (file) {
                std::fputs(configuration.c_str(), file);
                std::fclose(file);
            }
        }
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            if (inputFile.empty()) {
                dup2(in[0], 0);
            } else {
                int fd = open(inputFile.c_str(), O_RDONLY);
                dup2(fd, 0);
            }
            dup2(out[1], 1);
            close(in[0]); close(in[1]); close(out[0]); close(out[1]);
            if (chdir(directory_.c_str()) != 0) _exit(127);
            execl(program, program, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
        if (!inputFile.empty()) closeInput();
        signal(SIGPIPE, SIG_IGN);
    }

    ~ProtocolEngine() {
        closeInput();
        if (pid_ > 0 && exitCode(3000) == NotEnded) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(output_);
        std::string rm = "rm -rf '" + directory_ + "'";
        if (directory_ != "/tmp" && std::system(rm.c_str()) != 0) {}
    }

    ProtocolEngine(const ProtocolEngine&) = delete;
    ProtocolEngine& operator=(const ProtocolEngine&) = delete;

    const std::string& directory() const { return directory_; }

    void send(const std::string& line) {
        std::string text = line + "\n";
        if (input_ >= 0 && write(input_, text.data(), text.size()) != ssize_t(text.size())) {}
    }

    void closeInput() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    // The next line without its line end, or nothing after `timeoutMs`
    // or at the end of the output.
    std::optional<std::string> line(int timeoutMs = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string text = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return text;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ended_) return std::nullopt;
            pollfd p{output_, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) continue;
            char chunk[4096];
            ssize_t n = read(output_, chunk, sizeof chunk);
            if (n <= 0)
                ended_ = true;
            else
                buffer_.append(chunk, std::size_t(n));
        }
    }

    // Reads lines until one satisfies `wanted`; returns it, or nothing.
    // Every line read on the way is kept in `seen`.
    std::optional<std::string> until(const std::function<bool(const std::string&)>& wanted, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            auto text = line(int(left.count()));
            if (!text) return std::nullopt;
            seen.push_back(*text);
            if (wanted(*text)) return text;
        }
    }
    std::optional<std::string> untilPrefix(const std::string& prefix, int timeoutMs = 10000) {
        return until([&](const std::string& s) { return s.rfind(prefix, 0) == 0; }, timeoutMs);
    }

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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            auto text = line(int(left.count()));
            if (!text) break;
            seen.push_back(*text);
            out.push_back(*text);
        }
        return out;
    }

    static constexpr int NotEnded = -1000;
    // The exit code once the program has ended within `timeoutMs`.
    int exitCode(int timeoutMs = 5000) {
        if (exited_) return status_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                return status_;
            }
            usleep(10000);
        } while (std::chrono::steady_clock::now() < deadline);
        return NotEnded;
    }

    std::vector<std::string> seen;

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
    std::string directory_;
    bool ended_ = false;
    bool exited_ = false;
    int status_ = 0;
};

// The banner: name, notice, empty line.
inline void skipBanner(ProtocolEngine& engine) {
    auto name = engine.line();
    ASSERT_TRUE(name.has_value());
    engine.line();
    engine.line();
}
