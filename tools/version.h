// SPDX-License-Identifier: GPL-3.0-or-later
// The answer of every program to --version: its name and the release, on
// standard output, in the engine's own form, then the copyright and the
// licence. The programs linked with the engine pass releaseVersion
// (shell/command_line.h); the bitbase generator, built apart, the
// ZARN_VERSION its build defines.
#pragma once

#include <cstdio>

#include "common/licence.h"

inline void printProgramVersion(const char* program, const char* release) {
    std::printf("%s (release %s)\n%s\n%s\n", program, release, CopyrightLine, LicenceNotice);
}
