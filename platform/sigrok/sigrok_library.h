#pragma once

#include <libsigrok/libsigrok.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The few ways into libsigrok that the instrument and the device list share.
namespace platform::sigrok {

// libsigrok's context, made on first use and kept for the process. Its log
// goes nowhere but to the last warning or error kept here, so that the
// screen stays the program's.
sr_context* context();
// libsigrok's last warning or error, or "" when it said nothing.
std::string last_message();
// A libsigrok result as a reason: its last message when it said one, else
// the code's own text.
std::string reason(int result);

// The driver of that name, initialised; nothing when there is none.
sr_dev_driver* find_driver(std::string_view name);
std::vector<sr_dev_driver*> all_drivers();
// The configuration keys a driver takes in its scan.
std::vector<std::uint32_t> scan_keys(const sr_dev_driver* driver);
// The configuration keys a device (or one of its channel groups) offers.
std::vector<std::uint32_t> device_keys(const sr_dev_inst* device, const sr_channel_group* group);
// Whether the device (or the group) offers the key with every capability
// asked for (SR_CONF_GET, SR_CONF_SET).
bool offers(const sr_dev_inst* device, const sr_channel_group* group, std::uint32_t key, std::uint32_t capabilities);

// The configuration key of that name; nothing when libsigrok has none.
const sr_key_info* config_key(std::string_view name);
// A value as the key's data type takes it (a floating reference), or
// nothing when it cannot be read as one.
GVariant* value_of(const sr_key_info& key, const std::string& text);

// The analog channels of a device, in its order.
std::vector<sr_channel*> analog_channels(const sr_dev_inst* device);
// The device's channel of that name, or none.
sr_channel* channel_named(const sr_dev_inst* device, std::string_view name);
// The channel groups that hold the channel.
std::vector<sr_channel_group*> groups_of(const sr_dev_inst* device, const sr_channel* channel);

// "Demo Demo device", "Fluke 187": vendor and model as the device gives them.
std::string vendor_and_model(const sr_dev_inst* device);
// The connection the device was found at, or "".
std::string connection(const sr_dev_inst* device);

}  // namespace platform::sigrok
