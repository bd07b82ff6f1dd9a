#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <vector>

#include "board/port_io.h"
#include "platform/ports/port_address_policy.h"

namespace platform {

// The real board's ports, reached only where the address rules allow: a
// refused port is neither read nor written (a read gives 0xFF, as an empty
// bus does). No access waits: a port read or write returns at once.
class LinuxPorts : public board::PortIo {
 public:
  // granted reaches the ports themselves; access to every usable base has
  // already been obtained for it.
  LinuxPorts(PortAddressPolicy policy, std::unique_ptr<board::PortIo> granted);

  std::uint8_t read_port(std::uint16_t port) override;
  void write_port(std::uint16_t port, std::uint8_t value) override;
  std::optional<std::string> refusal_reason(std::uint16_t base) const override;

 private:
  bool permitted(std::uint16_t port) const { return port < permitted_.size() && permitted_[port]; }

  PortAddressPolicy policy_;
  std::unique_ptr<board::PortIo> granted_;
  std::bitset<1024> permitted_;
};

// Obtains access to the four ports at each of the bases, while the process
// still holds its privilege; returns what reaches them.
using PortGrant = std::function<std::unique_ptr<board::PortIo>(const std::vector<std::uint16_t>& bases)>;

// --board=ports: checks the privilege, reads /proc/ioports, has grant obtain
// access to every usable base, then drops root and every capability for
// good, so that no file the program opens afterwards is opened with
// privilege. Throws HostUnavailable with one line when any of that cannot be
// done. Without a grant, the platform's own: the x86 port instructions, or
// /dev/port elsewhere.
std::unique_ptr<board::PortIo> open_linux_ports(const PortGrant& grant = {});

}  // namespace platform
