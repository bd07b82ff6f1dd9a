#pragma once

#include <atomic>

namespace host {

// Set when SIGTERM, SIGHUP or SIGINT arrives; the display hosts report it as
// a request to end the program as by a break.
const std::atomic<bool>& termination_requested();

// Installs the handlers that set the flag above.
void install_termination_handlers();

}  // namespace host
