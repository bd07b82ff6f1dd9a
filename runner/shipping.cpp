#include "runner/shipping.h"

#include "platform/error_line.h"

namespace runner {

std::unique_ptr<outlets::ship::Shipper> start_shipper(const HostOptions& options, const std::string& program_name,
                                                      record_index::HostFiles& files) {
  if (options.ship.empty()) return nullptr;
  outlets::ship::ShipSettings settings;
  settings.url = options.ship;
  settings.host = outlets::ship::host_name();
  return std::make_unique<outlets::ship::Shipper>(
      settings, files, [program_name](const std::string& line) { platform::print_error_line(program_name, line); });
}

}  // namespace runner
