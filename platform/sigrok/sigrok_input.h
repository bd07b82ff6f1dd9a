#pragma once

#include <memory>
#include <optional>
#include <string>

#include "board/instrument.h"
#include "platform/sigrok/device_choice.h"

// --board=sigrok:... and --list-devices: the instruments libsigrok drives.
// A build without libsigrok has both, and both say so.
namespace platform {

// Whether this build reads instruments through libsigrok.
bool sigrok_available();

// Finds, opens and sets up the instrument the --board value names, its acquisition
// not yet started. Throws console::UsageError for what the driver does not
// take (a driver, key or value it does not know) and std::runtime_error, in
// one line naming the device and libsigrok's reason, for a device that is
// not found, cannot be opened, refuses a value, or whose chosen channel is
// not analog. A build without
// libsigrok throws HostUnavailable.
std::unique_ptr<board::Instrument> open_sigrok_instrument(const DeviceChoice& choice);

// One line per device found: the --board value that reads it, vendor and
// model, connection and analog channels. With a choice, its driver scanned
// with its scan keys; without, every driver that finds devices with no
// connection given.
std::string list_sigrok_devices(const std::optional<DeviceChoice>& choice);

}  // namespace platform
