// SPDX-License-Identifier: GPL-3.0-or-later
// Detached threads: the input reader and the helper search threads run for
// the life of the process and are never joined.
#pragma once

// Starts `body(argument)` on a new thread. Returns false when the system
// cannot start one.
bool startThread(void (*body)(void*), void* argument);
