// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/thread.h"

#include <system_error>
#include <thread>

// std::thread throws system_error when no thread can be started; detaching means it is never
// joined.
bool startThread(void (*body)(void*), void* argument) {
    try {
        std::thread(body, argument).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
