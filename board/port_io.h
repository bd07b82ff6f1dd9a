#pragma once

#include <cstdint>

namespace board {

// Byte-wide access to the PC's I/O ports; a simulated or a real board answers.
class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual std::uint8_t read_port(std::uint16_t port) = 0;
  virtual void write_port(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace board
