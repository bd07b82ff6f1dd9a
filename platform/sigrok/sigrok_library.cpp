/*
 * Wraps the libsigrok calls that the instrument and the device list share. One context, made on
 * first use, routes libsigrok's log into a single kept warning or error under a mutex, so that
 * reason() can give libsigrok's own words for a failed call. Key and channel lookups turn
 * libsigrok's GArrays and GSLists into vectors. value_of reads --board text as the key's data type
 * and refuses text that libsigrok would read as some number other than the one written.
 */
#include "platform/sigrok/sigrok_library.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace platform::sigrok {
namespace {

std::mutex message_mutex;
std::string kept_message;

// Keeps warnings and errors, from whichever thread libsigrok logs on.
int keep_message(void* /*data*/, int level, const char* format, va_list arguments) {
  // Levels above SR_LOG_WARN are the more verbose ones (info, debug), so only warnings and errors
  // are ever kept.
  if (level > SR_LOG_WARN) return SR_OK;
  // vsnprintf cuts a longer message to fit the buffer and still ends it with a terminator.
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  const std::lock_guard lock(message_mutex);
  // Only the latest message survives: each one overwrites the last, whichever thread logged it.
  kept_message = text;
  return SR_OK;
}

struct Context {
  Context() {
    // The callback and level are set before sr_init, so messages from the initialisation itself
    // are kept too.
    sr_log_callback_set(keep_message, nullptr);
    sr_log_loglevel_set(SR_LOG_WARN);
    // Throwing here leaves context()'s static unmade, so the next call to context() tries again.
    if (sr_init(&handle) != SR_OK) throw std::runtime_error("libsigrok cannot start");
  }
  ~Context() { sr_exit(handle); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  sr_context* handle = nullptr;
};

template <typename T>
std::vector<T> array_values(GArray* array) {
  std::vector<T> values;
  if (!array) return values;
  for (guint i = 0; i < array->len; ++i) values.push_back(g_array_index(array, T, i));
  g_array_free(array, TRUE);
  return values;
}

std::optional<double> number_of(const std::string& text) {
  char* end = nullptr;
  const double value = g_ascii_strtod(text.c_str(), &end);
  // The empty check is needed because strtod on "" leaves end at the terminator, which would read
  // as 0; trailing text such as "1.5x" leaves end on 'x' and is refused.
  if (text.empty() || *end != '\0') return std::nullopt;
  return value;
}

// The multiple that a size's suffix stands for, as libsigrok reads it.
double size_multiple(char suffix) {
  switch (suffix) {
    case 'k': case 'K': return 1e3;
    case 'm': case 'M': return 1e6;
    case 'g': case 'G': return 1e9;
    case 't': case 'T': return 1e12;
    default: return 1.0;
  }
}

// A size ("20k", "1.5M") as libsigrok reads it, but only where that reading
// is the number written: libsigrok takes a negative number and one beyond
// 64 bits without a word, and the device is then given some other value.
std::optional<std::uint64_t> size_of(const std::string& text) {
  // A leading digit is required, so "-5" or " 5" never reaches libsigrok's parser.
  if (text.empty() || !g_ascii_isdigit(text.front())) return std::nullopt;
  std::uint64_t size = 0;
  if (sr_parse_sizestring(text.c_str(), &size) != SR_OK) return std::nullopt;
  char* end = nullptr;
  // For "1.5M", strtod reads 1.5 and leaves end on 'M', so written is 1.5e6; a missing or unknown
  // suffix multiplies by 1.
  const double written = g_ascii_strtod(text.c_str(), &end) * size_multiple(*end);
  constexpr double beyond_64_bits = 18446744073709551616.0;
  // Written as a negated comparison, so any value not below the limit, such as a 25-digit number,
  // is refused even though sr_parse_sizestring accepted it.
  if (!(written < beyond_64_bits)) return std::nullopt;
  return size;
}

// parse is sr_parse_period or sr_parse_voltage; the two parts go out as a "(tt)" tuple, p then q.
GVariant* rational_of(const std::string& text, int (*parse)(const char*, std::uint64_t*, std::uint64_t*)) {
  std::uint64_t p = 0;
  std::uint64_t q = 0;
  if (parse(text.c_str(), &p, &q) != SR_OK) return nullptr;
  return g_variant_new("(tt)", p, q);
}

// "voltage", or a quantity with its flags as libsigrok names them:
// "voltage/dc" is not taken; a quantity alone is.
GVariant* quantity_of(const std::string& text) {
  const sr_key_info* quantity = sr_key_info_name_get(SR_KEY_MQ, text.c_str());
  if (!quantity) return nullptr;
  // The flags word is always zero.
  return g_variant_new("(ut)", quantity->key, std::uint64_t{0});
}

}  // namespace

sr_context* context() {
  // A function-local static is made once, even with several threads calling, and runs sr_exit at
  // process end.
  static Context shared;
  return shared.handle;
}

std::string last_message() {
  const std::lock_guard lock(message_mutex);
  return kept_message;
}

std::string reason(int result) {
  std::string said = last_message();
  return said.empty() ? std::string(sr_strerror(result)) : said;
}

sr_dev_driver* find_driver(std::string_view name) {
  for (sr_dev_driver* driver : all_drivers()) {
    if (name != driver->name) continue;
    // Each lookup initialises the driver again; a failed initialisation gives nullptr, just as an
    // unknown name does.
    if (sr_driver_init(context(), driver) != SR_OK) return nullptr;
    return driver;
  }
  return nullptr;
}

std::vector<sr_dev_driver*> all_drivers() {
  std::vector<sr_dev_driver*> drivers;
  sr_dev_driver** list = sr_driver_list(context());
  // The list ends at a null entry; a null list gives no drivers.
  for (; list && *list; ++list) drivers.push_back(*list);
  return drivers;
}

std::vector<std::uint32_t> scan_keys(const sr_dev_driver* driver) {
  return array_values<std::uint32_t>(sr_driver_scan_options_list(driver));
}

std::vector<std::uint32_t> device_keys(const sr_dev_inst* device, const sr_channel_group* group) {
  return array_values<std::uint32_t>(sr_dev_options(sr_dev_inst_driver_get(device), device, group));
}

bool offers(const sr_dev_inst* device, const sr_channel_group* group, std::uint32_t key, std::uint32_t capabilities) {
  const std::vector<std::uint32_t> keys = device_keys(device, group);
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) return false;
  // Every asked bit must be set: asking for SR_CONF_GET | SR_CONF_SET where only SR_CONF_GET is
  // offered gives false.
  const auto offered = static_cast<std::uint32_t>(sr_dev_config_capabilities_list(device, group, static_cast<int>(key)));
  return (offered & capabilities) == capabilities;
}

const sr_key_info* config_key(std::string_view name) {
  return sr_key_info_name_get(SR_KEY_CONFIG, std::string(name).c_str());
}

GVariant* value_of(const sr_key_info& key, const std::string& text) {
  switch (key.datatype) {
    case SR_T_UINT64: {
      const std::optional<std::uint64_t> size = size_of(text);
      return size ? g_variant_new_uint64(*size) : nullptr;
    }
    case SR_T_INT32: {
      const std::optional<double> number = number_of(text);
      // The round trip through gint32 refuses fractions: "3" passes, while "3.5" fails because 3.5
      // differs from 3.
      if (!number || *number != static_cast<gint32>(*number)) return nullptr;
      return g_variant_new_int32(static_cast<gint32>(*number));
    }
    case SR_T_STRING: return g_variant_new_string(text.c_str());
    // Empty text reads as true.
    case SR_T_BOOL: return g_variant_new_boolean(text.empty() || sr_parse_boolstring(text.c_str()));
    case SR_T_FLOAT: {
      const std::optional<double> number = number_of(text);
      return number ? g_variant_new_double(*number) : nullptr;
    }
    case SR_T_RATIONAL_PERIOD: return rational_of(text, sr_parse_period);
    case SR_T_RATIONAL_VOLT: return rational_of(text, sr_parse_voltage);
    case SR_T_MQ: return quantity_of(text);
    // Other data types have no reading from text; place_settings reports the nullptr as a value
    // the driver cannot take.
    default: return nullptr;
  }
}

std::vector<sr_channel*> analog_channels(const sr_dev_inst* device) {
  std::vector<sr_channel*> analog;
  for (GSList* l = sr_dev_inst_channels_get(device); l; l = l->next) {
    auto* channel = static_cast<sr_channel*>(l->data);
    if (channel->type == SR_CHANNEL_ANALOG) analog.push_back(channel);
  }
  return analog;
}

sr_channel* channel_named(const sr_dev_inst* device, std::string_view name) {
  for (GSList* l = sr_dev_inst_channels_get(device); l; l = l->next) {
    auto* channel = static_cast<sr_channel*>(l->data);
    // The first channel with exactly that name wins.
    if (name == channel->name) return channel;
  }
  return nullptr;
}

std::vector<sr_channel_group*> groups_of(const sr_dev_inst* device, const sr_channel* channel) {
  std::vector<sr_channel_group*> groups;
  for (GSList* l = sr_dev_inst_channel_groups_get(device); l; l = l->next) {
    auto* group = static_cast<sr_channel_group*>(l->data);
    // A channel can sit in several groups, and each group holding it is listed.
    if (g_slist_find(group->channels, channel)) groups.push_back(group);
  }
  return groups;
}

std::string vendor_and_model(const sr_dev_inst* device) {
  std::string text;
  for (const char* part : {sr_dev_inst_vendor_get(device), sr_dev_inst_model_get(device)}) {
    // Null or empty parts are skipped, so a device that gives only a model yields the model alone,
    // with no stray space.
    if (!part || !*part) continue;
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

std::string connection(const sr_dev_inst* device) {
  const char* id = sr_dev_inst_connid_get(device);
  return id ? id : "";
}

}  // namespace platform::sigrok
