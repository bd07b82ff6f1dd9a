#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "board/port_io.h"

namespace platform {

// The x86 port instructions, for this thread, on the four ports at each of
// bases; other ports stay out of reach. Needs CAP_SYS_RAWIO only for the
// grant itself. Throws HostUnavailable when the kernel refuses it.
std::unique_ptr<board::PortIo> grant_port_instructions(const std::vector<std::uint16_t>& bases);

}  // namespace platform
