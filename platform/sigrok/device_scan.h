#pragma once

#include <libsigrok/libsigrok.h>

#include <vector>

#include "platform/sigrok/device_spec.h"

namespace platform::sigrok {

// The driver the spec names; throws console::UsageError when libsigrok has
// none of that name.
sr_dev_driver* spec_driver(const DeviceSpec& spec);
// Whether the driver takes the key in its scan (conn, serialcomm, ...).
bool is_scan_key(const sr_dev_driver* driver, const std::string& key);
// The devices the driver finds with the spec's scan keys; throws
// console::UsageError for a key libsigrok does not know or a value the key's
// type cannot take.
std::vector<sr_dev_inst*> scan_devices(sr_dev_driver* driver, const DeviceSpec& spec);

}  // namespace platform::sigrok
