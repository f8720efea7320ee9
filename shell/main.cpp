// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/engine.h"

// Exits with whatever status runEngine returns, so the engine's result reaches the system.
int main(int argc, char** argv) { return runEngine(argc, argv); }
