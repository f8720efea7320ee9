// SPDX-License-Identifier: GPL-3.0-or-later
// Drives one engine program over pipes: starts it with fork/exec, writes
// lines to its standard input, reads its output lines with a time limit and
// collects its exit code. Standard error is read together with standard
// output, so any stray message shows up in the compared lines.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct EngineLaunch {
    std::string program;                   // path of the executable
    std::vector<std::string> arguments;    // argv[1] ...
    std::optional<std::string> argv0;      // invocation name; the program path when unset
    std::string workDir;                   // working directory; the test's own when empty
    std::optional<std::string> stdinFile;  // standard input redirected from this file instead of a pipe
    bool terminal = false;                 // standard input a pseudo-terminal instead of a pipe
    long addressSpaceLimit = 0;            // bytes of address space the program may map; 0 = no limit
    // Changes to the test's own environment: "NAME=value" sets a variable,
    // a bare "NAME" removes it.
    std::vector<std::string> environment;
};

class EngineProcess {
public:
    explicit EngineProcess(const EngineLaunch& launch);
    ~EngineProcess();  // kills the program if it still runs
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Writes `line` and a line feed; false when the program no longer reads.
    bool send(const std::string& line);
    // Writes the bytes as they are.
    bool sendRaw(const std::string& bytes);
    // Closes the program's standard input (end of input).
    void closeInput();

    // The next output line without its line feed, or nothing when none
    // arrives within `timeoutMs` or the output has ended.
    std::optional<std::string> readLine(int timeoutMs = 5000);
    // Lines up to and including the first equal to `last` (all lines read when it never comes).
    std::vector<std::string> readUntil(const std::string& last, int timeoutMs = 5000);
    // Every line until the output ends.
    std::vector<std::string> readAll(int timeoutMs = 5000);
    // True when no complete line arrives within `quietMs`.
    bool staysQuiet(int quietMs = 300);

    // The exit code once the program ends within `timeoutMs`; -1 when it
    // does not end in time (it is then killed) or ends by a signal.
    int waitExit(int timeoutMs = 5000);

private:
    bool fillBuffer(int timeoutMs);

    pid_t pid_ = -1;
    int input_ = -1;   // write end of the program's standard input (a terminal's master side)
    int output_ = -1;  // read end of its standard output and error
    std::string buffered_;
    bool outputEnded_ = false;
    std::optional<int> exitCode_;
};

// The path of a fresh empty directory under /tmp, removed with its contents
// when the object goes away.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};
