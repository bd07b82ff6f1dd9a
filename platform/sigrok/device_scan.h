#pragma once

#include <libsigrok/libsigrok.h>

#include <vector>

#include "platform/sigrok/device_choice.h"

namespace platform::sigrok {

// The driver the --board value names; throws console::UsageError when libsigrok has
// none of that name.
sr_dev_driver* chosen_driver(const DeviceChoice& choice);
// Whether the driver takes the key in its scan (conn, serialcomm, ...).
bool is_scan_key(const sr_dev_driver* driver, const std::string& key);
// The devices the driver finds with the scan keys of the --board value; throws
// console::UsageError for a key libsigrok does not know or a value the key's
// type cannot take.
std::vector<sr_dev_inst*> scan_devices(sr_dev_driver* driver, const DeviceChoice& choice);

}  // namespace platform::sigrok
