#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/port_io.h"

namespace platform {

// The ports through a file whose byte at offset P is port P, as /dev/port
// is where there are no port instructions. A failed transfer is the fault
// "Device I/O error".
class DevPortFile : public board::PortIo {
 public:
  explicit DevPortFile(int descriptor) : descriptor_(descriptor) {}
  ~DevPortFile() override;
  DevPortFile(const DevPortFile&) = delete;
  DevPortFile& operator=(const DevPortFile&) = delete;

  std::uint8_t read_port(std::uint16_t port) override;
  void write_port(std::uint16_t port, std::uint8_t value) override;

 private:
  int descriptor_;
};

// Opens path (needs CAP_SYS_RAWIO for /dev/port, only at the opening);
// HostUnavailable when it cannot be opened.
std::unique_ptr<board::PortIo> open_dev_port(const std::string& path = "/dev/port");

}  // namespace platform
