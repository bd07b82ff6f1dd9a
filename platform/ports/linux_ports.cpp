/*
 * Builds the access to the real board's ports. open_linux_ports checks the process's privilege and
 * reads /proc/ioports into a PortAddressPolicy. It then obtains access to every usable base and
 * only after that drops privilege, because obtaining access needs it. LinuxPorts then forwards a
 * read or write to the granted access only when the port lies within a usable base's ports.
 */
#include "platform/ports/linux_ports.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/ports/port_privileges.h"
#include "platform/host_unavailable.h"

#if defined(__x86_64__) || defined(__i386__)
#include "platform/ports/port_instructions.h"
#else
#include "platform/ports/dev_port_file.h"
#endif

namespace platform {

namespace {

// The value a read of a refused port gives, without touching the hardware.
constexpr std::uint8_t empty_bus = 0xFF;
constexpr std::string_view not_available = "port access is not available here: ";

std::string read_port_table_text() {
  std::ifstream in("/proc/ioports");
  if (!in) throw HostUnavailable(std::string(not_available) + "/proc/ioports cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Chosen at compile time: the port instructions on x86, and the /dev/port file elsewhere.
std::unique_ptr<board::PortIo> grant_access(const std::vector<std::uint16_t>& bases) {
#if defined(__x86_64__) || defined(__i386__)
  return grant_port_instructions(bases);
#else
  return open_dev_port();
#endif
}

}  // namespace

// Marks each port of each usable base. Bases reach at most 1016, so with four ports the highest is
// 1019, which fits the 1024 bits.
LinuxPorts::LinuxPorts(PortAddressPolicy policy, std::unique_ptr<board::PortIo> granted)
    : policy_(std::move(policy)), granted_(std::move(granted)) {
  for (std::uint16_t base : policy_.usable_bases()) {
    for (int offset = 0; offset < PortAddressPolicy::board_ports; ++offset) permitted_.set(base + offset);
  }
}

std::uint8_t LinuxPorts::read_port(std::uint16_t port) {
  return permitted(port) ? granted_->read_port(port) : empty_bus;
}

// A write to a refused port is dropped silently.
void LinuxPorts::write_port(std::uint16_t port, std::uint8_t value) {
  if (permitted(port)) granted_->write_port(port, value);
}

std::optional<std::string> LinuxPorts::refusal_reason(std::uint16_t base) const {
  return policy_.refusal_reason(base);
}

std::unique_ptr<board::PortIo> open_linux_ports(const PortGrant& grant) {
  const ProcessIdentity process = this_process();
  // The privilege is checked first, so a process without it fails before any file is read.
  if (auto problem = port_privilege_problem(process.effective_uid, held_capabilities())) {
    throw HostUnavailable(*problem);
  }
  PortTable table = parse_port_table(read_port_table_text());
  // An unreadable table is refused rather than read as having no claims, which would make every
  // base look free.
  if (!table.readable) throw HostUnavailable(std::string(not_available) + "/proc/ioports does not show the ports' owners");
  PortAddressPolicy policy(std::move(table.claims));
  std::vector<std::uint16_t> bases = policy.usable_bases();
  // Access must be obtained here, before drop_privileges, since the process cannot obtain it
  // afterwards.
  std::unique_ptr<board::PortIo> granted = grant ? grant(bases) : grant_access(bases);
  drop_privileges(user_to_drop_to(process));
  return std::make_unique<LinuxPorts>(std::move(policy), std::move(granted));
}

}  // namespace platform
