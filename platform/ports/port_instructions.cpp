/*
 * Grants this thread the x86 in and out instructions on board_ports consecutive ports at each
 * base, then returns a board::PortIo whose reads and writes run those instructions directly. A
 * refused base throws HostUnavailable.
 */
#include "platform/ports/port_instructions.h"

#if defined(__x86_64__) || defined(__i386__)

#include <sys/io.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ports/port_address_policy.h"
#include "platform/host_unavailable.h"

namespace platform {

namespace {

class PortInstructions : public board::PortIo {
 public:
  std::uint8_t read_port(std::uint16_t port) override { return inb(port); }
  // glibc's outb takes the value first and the port second, the reverse of write_port's order.
  void write_port(std::uint16_t port, std::uint8_t value) override { outb(value, port); }
};

}  // namespace

std::unique_ptr<board::PortIo> grant_port_instructions(const std::vector<std::uint16_t>& bases) {
  for (std::uint16_t base : bases) {
    if (ioperm(base, PortAddressPolicy::board_ports, 1) != 0) {
      throw HostUnavailable(std::string("port access is not available here: the kernel refuses ioperm (") +
                            std::strerror(errno) + ")");
    }
  }
  return std::make_unique<PortInstructions>();
}

}  // namespace platform

#endif
