/*
 * Looks up the driver that a --board value names and scans for its devices. The choice's settings
 * are filtered down to the driver's scan keys and converted to GVariants. They are collected in a
 * ScanOptions list that lives until sr_driver_scan returns.
 */
#include "platform/sigrok/device_scan.h"

#include <algorithm>

#include "console/usage_error.h"
#include "platform/sigrok/sigrok_library.h"

namespace platform::sigrok {
namespace {

// The scan's options, each holding its value until the scan is over.
class ScanOptions {
 public:
  ScanOptions() = default;
  ScanOptions(const ScanOptions&) = delete;
  ScanOptions& operator=(const ScanOptions&) = delete;
  ~ScanOptions() {
    for (GSList* l = list_; l; l = l->next) {
      auto* option = static_cast<sr_config*>(l->data);
      g_variant_unref(option->data);
      g_free(option);
    }
    g_slist_free(list_);
  }
  // g_variant_ref_sink takes ownership of a floating value, which the destructor's unref then
  // frees. Copying is deleted so the list is freed only once.
  void add(std::uint32_t key, GVariant* value) {
    auto* option = g_new0(sr_config, 1);
    option->key = key;
    option->data = g_variant_ref_sink(value);
    list_ = g_slist_append(list_, option);
  }
  GSList* list() const { return list_; }

 private:
  GSList* list_ = nullptr;
};

}  // namespace

sr_dev_driver* chosen_driver(const DeviceChoice& choice) {
  sr_dev_driver* driver = find_driver(choice.driver);
  if (!driver) {
    throw console::UsageError("no libsigrok driver '" + choice.driver + "' (--list-devices lists the devices found)");
  }
  return driver;
}

bool is_scan_key(const sr_dev_driver* driver, const std::string& key) {
  const sr_key_info* info = config_key(key);
  // A key libsigrok does not know is treated as not a scan key.
  if (!info) return false;
  const std::vector<std::uint32_t> keys = scan_keys(driver);
  return std::find(keys.begin(), keys.end(), info->key) != keys.end();
}

std::vector<sr_dev_inst*> scan_devices(sr_dev_driver* driver, const DeviceChoice& choice) {
  ScanOptions options;
  for (const auto& [key, text] : choice.settings) {
    // Keys that are not scan keys are skipped here.
    if (!is_scan_key(driver, key)) continue;
    const sr_key_info* info = config_key(key);
    GVariant* value = value_of(*info, text);
    if (!value) throw console::UsageError("sigrok:" + choice.driver + " cannot take " + key + "=" + text);
    options.add(info->key, value);
  }
  std::vector<sr_dev_inst*> devices;
  GSList* found = sr_driver_scan(driver, options.list());
  for (GSList* l = found; l; l = l->next) devices.push_back(static_cast<sr_dev_inst*>(l->data));
  // Only the list nodes are freed; the device pointers are returned as libsigrok gave them.
  g_slist_free(found);
  return devices;
}

}  // namespace platform::sigrok
