// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/engine_name.h"

#include <cstdio>
#include <cstring>

#include "shell/edition.h"
#include "platform/console_out.h"

char engineName[EngineNameSize];

const char BannerNotice[] = "Copyright (C) 2026 the Zarn developers; a chess engine for xboard and UCI front ends";

void setEngineName(const char* invocation) {
    std::snprintf(engineName, sizeof engineName, "%s", editionName);
    if (!invocation) return;
    // Under a POSIX shell or a front end the invocation is often a path; the
    // name proper is what follows the last separator.
    const char* slash = std::strrchr(invocation, '/');
    const char* name = slash ? slash + 1 : invocation;
    if (std::strlen(name) < 5 || name[4] < '1' || name[4] > '9') return;
    std::size_t n = std::strlen(engineName);
    engineName[n] = '.';
    engineName[n + 1] = name[4];
    engineName[n + 2] = '\0';
}

void printBanner() {
    out("%s\n", engineName);
    out("%s\n\n", BannerNotice);
    outFlush();
}
