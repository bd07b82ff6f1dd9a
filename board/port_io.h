#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace board {

// Byte-wide access to the PC's I/O ports; a simulated or a real board answers.
class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual std::uint8_t read_port(std::uint16_t port) = 0;
  virtual void write_port(std::uint16_t port, std::uint8_t value) = 0;
  // Why the four ports at base must not be touched (one line for the
  // not-found dialogue), or nothing when they may be. Real ports refuse
  // addresses the board cannot have and ports another device owns; a
  // simulated board never refuses.
  virtual std::optional<std::string> refusal_reason(std::uint16_t /*base*/) const { return std::nullopt; }
};

// A bus where no board answers: every port reads 0xFF, as an empty bus
// does. A program reading an instrument keeps its Model 627 variables on it.
class EmptyBus final : public PortIo {
 public:
  std::uint8_t read_port(std::uint16_t /*port*/) override { return 0xFF; }
  void write_port(std::uint16_t /*port*/, std::uint8_t /*value*/) override {}
};

}  // namespace board
