#pragma once

#include <chrono>

namespace platform {

// Gives a wake-up: the wait in progress ends at once, or, when none is in
// progress, the next one does. Safe to call from a signal handler.
void wake_up_waits();

// Waits until the descriptor (none when negative) has input to read, a
// wake-up is given or a signal arrives, or the limit has passed. True when
// the descriptor has input.
bool wait_for_input_or_wake_up(int descriptor, std::chrono::nanoseconds limit);

}  // namespace platform
