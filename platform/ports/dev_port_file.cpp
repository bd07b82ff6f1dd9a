/*
 * Reaches the ports through one-byte pread and pwrite calls at each port's offset in an open file.
 * DevPortFile owns the descriptor and closes it when destroyed. open_dev_port opens the file for
 * reading and writing, with close-on-exec set.
 */
#include "platform/ports/dev_port_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/fault.h"
#include "platform/host_unavailable.h"

namespace platform {

DevPortFile::~DevPortFile() { close(descriptor_); }

std::uint8_t DevPortFile::read_port(std::uint16_t port) {
  std::uint8_t value = 0;
  // Positional reads leave the file offset untouched. A short transfer counts as a failure, just
  // as an error does.
  if (pread(descriptor_, &value, 1, port) != 1) throw console::Fault(console::fault_message::device_io_error);
  return value;
}

void DevPortFile::write_port(std::uint16_t port, std::uint8_t value) {
  if (pwrite(descriptor_, &value, 1, port) != 1) throw console::Fault(console::fault_message::device_io_error);
}

std::unique_ptr<board::PortIo> open_dev_port(const std::string& path) {
  int descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (descriptor < 0) {
    throw HostUnavailable("port access is not available here: " + path + ": " + std::strerror(errno));
  }
  return std::make_unique<DevPortFile>(descriptor);
}

}  // namespace platform
