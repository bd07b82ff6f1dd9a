#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/port_io.h"

namespace testing_support {

// Every port access on its way to the ports behind it, in order, with the
// value read or written; the ports behind decide what is refused.
class RecordingPorts : public board::PortIo {
 public:
  struct Access {
    bool write;
    std::uint16_t port;
    std::uint8_t value;
    friend bool operator==(const Access&, const Access&) = default;
  };

  explicit RecordingPorts(board::PortIo& behind) : behind_(behind) {}

  std::uint8_t read_port(std::uint16_t port) override {
    const std::uint8_t value = behind_.read_port(port);
    log.push_back({false, port, value});
    return value;
  }
  void write_port(std::uint16_t port, std::uint8_t value) override {
    log.push_back({true, port, value});
    behind_.write_port(port, value);
  }
  std::optional<std::string> refusal_reason(std::uint16_t base) const override {
    return behind_.refusal_reason(base);
  }

  std::vector<Access> writes() const {
    std::vector<Access> result;
    for (const Access& access : log) {
      if (access.write) result.push_back(access);
    }
    return result;
  }
  // The values written to one port, in order, from the given access on.
  std::vector<int> writes_to(std::uint16_t port, std::size_t from = 0) const {
    std::vector<int> values;
    for (std::size_t i = from; i < log.size(); ++i) {
      if (log[i].write && log[i].port == port) values.push_back(log[i].value);
    }
    return values;
  }

  std::vector<Access> log;

 private:
  board::PortIo& behind_;
};

}  // namespace testing_support
