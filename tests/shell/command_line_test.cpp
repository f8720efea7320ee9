// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/licence.h"
#include "shell/engine_name.h"
#include "tests/platform/captured_output.h"

namespace {

// printInformationOption returns true only for the exact spellings "--help" and "--version"; an
// upper-case "--HELP", the short "-h" and the other program options return false. The output check
// uses rfind(start, 0) == 0 to mean "begins with". An empty start always gives 0, so for the
// unhandled options only the return value is tested.
TEST(CommandLine, OnlyHelpAndVersionArePrintedHere) {
    setEngineName("zarn");
    struct Case {
        const char* option;
        bool handled;
        const char* start;  // what the output begins with
    };
    const Case cases[] = {
        {"--help", true, "Usage: zarn-3.1-x64 [/xboard | /CB GAMES.pgn | --help | --version]\n"},
        {"--version", true, "Zarn 3.1 (release "},
        {"/xboard", false, ""},
        {"/CB", false, ""},
        {"--HELP", false, ""},
        {"-h", false, ""},
    };
    for (const Case& c : cases) {
        CapturedOutput output;
        // The usage line names the program by the last component of the path given as the second
        // argument: "/usr/local/games/zarn-3.1-x64" prints as "zarn-3.1-x64".
        EXPECT_EQ(printInformationOption(c.option, "/usr/local/games/zarn-3.1-x64"), c.handled) << c.option;
        EXPECT_EQ(output.take().rfind(c.start, 0), 0u) << c.option;
    }
}

// The release number the program prints is the one line of VERSION; the
// copyright and the licence follow it.
TEST(CommandLine, TheVersionIsTheTreesVersionFile) {
    // The VERSION file is found two directories above ZARN_DATA_DIR, and its first line must equal
    // releaseVersion.
    std::ifstream in(std::string(ZARN_DATA_DIR) + "/../../VERSION");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, releaseVersion);
    setEngineName("zarn");
    CapturedOutput output;
    printInformationOption("--version", "zarn");
    // The whole output is compared, not just its start: the name line with the release, then
    // BannerNotice, then LicenceNotice, each ending in a newline.
    EXPECT_EQ(output.take(), "Zarn 3.1 (release " + line + ")\n" + BannerNotice + "\n" + LicenceNotice + "\n");
}

}  // namespace
