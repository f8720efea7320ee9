// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, never below 0. With 0, poll returns at once, so output that
// is already there can still be read after the deadline.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// The test's environment with `changes` applied ("NAME=value" sets, "NAME" removes).
std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    // The name part of an entry: the text before '=', or the whole entry when it has no '='.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool changed = false;
        // An entry is dropped when any change names the same variable, whether that change sets or
        // removes it. For example, the environment A=0, B=2, C=3 with the changes {"A=1", "B"}
        // becomes C=3, A=1.
        for (const std::string& change : changes) changed = changed || nameOf(change) == nameOf(text);
        if (!changed) variables.push_back(text);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos) variables.push_back(change);
    return variables;
}

}  // namespace

// Standard input comes from one of three places: a pseudo-terminal whose master side the test
// writes to, a file (then there is no input descriptor), or a pipe. Standard output and standard
// error share one pipe.
EngineProcess::EngineProcess(const EngineLaunch& launch) {
    signal(SIGPIPE, SIG_IGN);  // a program that stopped reading must not end the test run
    int in[2] = {-1, -1};
    int out[2];
    std::string terminalPath;
    if (launch.terminal) {
        in[1] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (in[1] < 0 || grantpt(in[1]) != 0 || unlockpt(in[1]) != 0) throw std::runtime_error("pseudo-terminal");
        terminalPath = ptsname(in[1]);
    } else if (!launch.stdinFile && pipe2(in, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

    // `texts` and `variables` own the strings that argv and envp point into. They are all built
    // before fork, because the child must not allocate memory.
    std::vector<std::string> texts;
    texts.push_back(launch.argv0.value_or(launch.program));
    texts.insert(texts.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables = environmentWith(launch.environment);
    std::vector<char*> envp;
    for (std::string& text : variables) envp.push_back(text.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        // Child: only async-signal-safe calls until exec.
        int source = launch.terminal    ? open(terminalPath.c_str(), O_RDWR)
                     : launch.stdinFile ? open(launch.stdinFile->c_str(), O_RDONLY)
                                        : in[0];
        // Status 127 in the child means it could not set up standard input, change to the working
        // directory, or exec the program.
        if (source < 0) _exit(127);
        // dup2 gives the new descriptors no close-on-exec flag, so they survive execve while the
        // O_CLOEXEC originals are closed by it.
        dup2(source, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (!launch.workDir.empty() && chdir(launch.workDir.c_str()) != 0) _exit(127);
        if (launch.addressSpaceLimit > 0) {
            struct rlimit limit = {rlim_t(launch.addressSpaceLimit), rlim_t(launch.addressSpaceLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        execve(launch.program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (launch.terminal) {
        input_ = in[1];
    } else if (!launch.stdinFile) {
        close(in[0]);
        input_ = in[1];
    }
    // The parent must close its own write end. Otherwise read never reports the end of output
    // after the child exits.
    close(out[1]);
    output_ = out[0];
}

// A child that was never waited for is killed and reaped, so no process outlives the test.
EngineProcess::~EngineProcess() {
    if (!exitCode_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    closeInput();
    if (output_ >= 0) close(output_);
}

bool EngineProcess::send(const std::string& line) { return sendRaw(line + "\n"); }

// Writes in a loop, because write may accept only part of the bytes. It returns false once input
// is closed or a write fails; SIGPIPE is ignored, so a broken pipe is returned as an error instead
// of ending the test run.
bool EngineProcess::sendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (input_ < 0) return false;
        ssize_t n = write(input_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Closing the input gives the child end of file, and calling this twice is harmless.
void EngineProcess::closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

// Makes at most one poll and one read. End of file or a read error sets outputEnded_ for good, and
// every later call returns false.
bool EngineProcess::fillBuffer(int timeoutMs) {
    if (outputEnded_) return false;
    struct pollfd watch = {output_, POLLIN, 0};
    if (poll(&watch, 1, timeoutMs) <= 0) return false;
    char chunk[4096];
    ssize_t n = read(output_, chunk, sizeof chunk);
    if (n <= 0) {
        outputEnded_ = true;
        return false;
    }
    buffered_.append(chunk, std::size_t(n));
    return true;
}

// A line is returned without its '\n', but any '\r' is kept in it. Text after the last newline is
// never returned as a line.
std::optional<std::string> EngineProcess::readLine(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        if (!fillBuffer(remainingMs(deadline))) return std::nullopt;
    }
}

// The matching line is included in the result. The timeout applies to each line, not to the whole
// call.
std::vector<std::string> EngineProcess::readUntil(const std::string& last, int timeoutMs) {
    std::vector<std::string> lines;
    while (auto line = readLine(timeoutMs)) {
        lines.push_back(*line);
        if (*line == last) break;
    }
    return lines;
}

std::vector<std::string> EngineProcess::readAll(int timeoutMs) {
    std::vector<std::string> lines;
    while (auto line = readLine(timeoutMs)) lines.push_back(*line);
    return lines;
}

// A line that did arrive is put back at the front of the buffer, so the next read still sees it.
bool EngineProcess::staysQuiet(int quietMs) {
    auto line = readLine(quietMs);
    if (line) buffered_.insert(0, *line + "\n");
    return !line;
}

// Polls every 5 ms and caches the result. After the timeout the child is killed and -1 is
// returned, and death by a signal also gives -1.
int EngineProcess::waitExit(int timeoutMs) {
    if (exitCode_) return *exitCode_;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (remainingMs(deadline) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            exitCode_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return *exitCode_;
}

ScratchDir::ScratchDir() {
    char pattern[] = "/tmp/zarn-e2e-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

// Deletes the whole directory tree and ignores any errors.
ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Creates or overwrites `name` inside the directory, byte for byte.
void ScratchDir::write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
}
