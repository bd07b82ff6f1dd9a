/*
 * Builds the --list-devices text, one line per device found. Each line starts with the --board
 * value that reads the device, followed by vendor and model, connection and analog channel names.
 * With a choice, only its driver is scanned, using its scan keys. Without one, every driver
 * libsigrok has is initialised and scanned with no options.
 */
#include <string>
#include <vector>

#include "platform/sigrok/device_scan.h"
#include "platform/sigrok/sigrok_input.h"
#include "platform/sigrok/sigrok_library.h"

namespace platform {

using namespace sigrok;

namespace {

// The --board value that reads the device: its driver, and the connection
// it was found at when it has one.
std::string board_value(const sr_dev_driver* driver, const sr_dev_inst* device) {
  const std::string conn = connection(device);
  std::string value = "sigrok:";
  value += driver->name;
  // A device without a connection is named by its driver alone, as "sigrok:DRIVER".
  if (!conn.empty()) value += ":conn=" + conn;
  return value;
}

std::string device_line(const sr_dev_driver* driver, const sr_dev_inst* device) {
  const std::string conn = connection(device);
  std::string line = board_value(driver, device) + "  " + vendor_and_model(device) + ", ";
  line += conn.empty() ? "no connection" : "at " + conn;
  line += ", analog:";
  const std::vector<sr_channel*> analog = analog_channels(device);
  if (analog.empty()) line += " none";
  for (const sr_channel* channel : analog) {
    line += ' ';
    line += channel->name;
  }
  return line + "\n";
}

std::string lines_of(sr_dev_driver* driver, const DeviceChoice& choice) {
  std::string text;
  for (const sr_dev_inst* device : scan_devices(driver, choice)) text += device_line(driver, device);
  return text;
}

}  // namespace

std::string list_sigrok_devices(const std::optional<DeviceChoice>& choice) {
  if (choice) return lines_of(chosen_driver(*choice), *choice);
  std::string text;
  for (sr_dev_driver* driver : all_drivers()) {
    // A driver that fails to initialise is left out of the listing without a message.
    if (sr_driver_init(context(), driver) != SR_OK) continue;
    const DeviceChoice driver_only{.driver = driver->name, .settings = {}, .channels = {}, .text = driver->name};
    text += lines_of(driver, driver_only);
  }
  return text;
}

}  // namespace platform
