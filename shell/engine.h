// SPDX-License-Identifier: GPL-3.0-or-later
// The program proper: start-up, the command line, the wait for a protocol,
// the main loop and the orderly end. Returns the process exit code.
#pragma once

int runEngine(int argc, char** argv);
