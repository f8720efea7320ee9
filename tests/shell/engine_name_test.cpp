// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/engine_name.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineName, DigitInTheFifthPlaceOfTheFileNameBecomesASuffix) {
    struct Case {
        const char* invocation;
        const char* name;
    };
    // The digit is read from the part after the last slash, so "/usr/games/zarn9" gets 9. A 0, a
    // letter, "-" or an empty file name adds nothing.
    const Case cases[] = {
        {"zarn7", "Zarn 3.1.7"},
        {"zarn1.exe", "Zarn 3.1.1"},
        {"/usr/games/zarn9", "Zarn 3.1.9"},
        {"./zarn4", "Zarn 3.1.4"},
        {"zarn0", "Zarn 3.1"},
        {"zarnx", "Zarn 3.1"},
        {"zarn", "Zarn 3.1"},
        {"", "Zarn 3.1"},
        {"./zarn-3.1-x64", "Zarn 3.1"},
        {"/opt/zarn/", "Zarn 3.1"},
        {nullptr, "Zarn 3.1"},
    };
    for (const Case& c : cases) {
        // All cases share one global name, so "zarn0" after "./zarn4" also shows that an earlier
        // suffix does not linger.
        setEngineName(c.invocation);
        EXPECT_STREQ(engineName, c.name) << (c.invocation ? c.invocation : "(null)");
    }
}

}  // namespace
