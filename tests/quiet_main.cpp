// SPDX-License-Identifier: GPL-3.0-or-later
// The unit tests' main: what a test prints on standard output (the engine's
// search lines, reports and the like) is held back and shown only when that
// test fails, so that a run of hundreds of passing tests stays a few lines
// long. Standard error is left alone: sanitizer and invariant reports, which
// may end the process, go straight out.
#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class QuietOutput : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        std::fflush(stdout);
        capture_ = std::tmpfile();
        saved_ = capture_ != nullptr ? dup(STDOUT_FILENO) : -1;
        if (saved_ < 0 || dup2(fileno(capture_), STDOUT_FILENO) < 0) release();  // shown as it comes
    }

    void OnTestEnd(const testing::TestInfo& test) override {
        if (capture_ == nullptr) return;
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        if (test.result()->Failed()) {
            std::printf("--- what %s.%s printed:\n", test.test_suite_name(), test.name());
            std::rewind(capture_);
            char buffer[4096];
            std::size_t length;
            while ((length = std::fread(buffer, 1, sizeof buffer, capture_)) > 0) std::fwrite(buffer, 1, length, stdout);
            std::printf("--- end of %s.%s\n", test.test_suite_name(), test.name());
            std::fflush(stdout);
        }
        release();
    }

private:
    void release() {
        if (saved_ >= 0) close(saved_);
        if (capture_ != nullptr) std::fclose(capture_);
        saved_ = -1;
        capture_ = nullptr;
    }

    std::FILE* capture_ = nullptr;
    int saved_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Appended after gtest's printer: it starts capturing after the printer
    // has announced the test and ends before the printer reports the result.
    testing::UnitTest::GetInstance()->listeners().Append(new QuietOutput);
    return RUN_ALL_TESTS();
}
