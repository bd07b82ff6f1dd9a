/*
 * JSON members for pages: each channel's unit with the linear map from recorded number to shown
 * value, written only when some recorded channel is not plain millivolts, and millivolts and volts
 * with overloads written as null. There are two channels, numbered 0 and 1.
 */
#include "outlets/web/channel_units.h"

#include <string>

#include "quantities/channel_meaning.h"

namespace outlets::web {

bool has_channel_units(const events::RecordingSettings& settings) {
  for (std::size_t channel = 0; channel < 2; ++channel) {
    // Channels that are off do not count, whatever their meaning.
    if (settings.channel_on[channel] && !quantities::is_plain_millivolts(settings.meanings[channel])) return true;
  }
  return false;
}

namespace {

void write_channel_unit(json::JsonText& json, std::size_t channel, const quantities::ChannelMeaning& meaning) {
  // The shown value is linear in the recorded number: its slope over a
  // thousand recorded units, so that a scaling of millivolts reads exactly.
  const double offset = quantities::shown_value(meaning, 0.0);
  // A meaning shown as 0 at 0 and 20 at 1000 gives per_recorded 0.02 and offset 0.
  const double per_recorded = (quantities::shown_value(meaning, 1000.0) - offset) / 1000.0;
  // Keyed by the channel's number as a string, "0" or "1".
  json.key(std::to_string(channel)).begin_object();
  json.key("unit").string(quantities::shown_unit(meaning));
  json.key("per_recorded").number(per_recorded).key("offset").number(offset).end_object();
}

}  // namespace

void write_channel_units(json::JsonText& json, const events::RecordingSettings& settings) {
  if (!has_channel_units(settings)) return;
  json.key("units").begin_object();
  for (std::size_t channel = 0; channel < 2; ++channel) {
    // Once any channel needs units, every channel that is on is written, plain ones too.
    if (settings.channel_on[channel]) write_channel_unit(json, channel, settings.meanings[channel]);
  }
  json.end_object();
}

void write_meter_unit(json::JsonText& json, const events::MeterReading& reading) {
  if (quantities::is_plain_millivolts(reading.meaning)) return;
  json.key("units").begin_object();
  write_channel_unit(json, std::size_t(reading.channel), reading.meaning);
  json.end_object();
}

void write_millivolts(json::JsonText& json, const std::array<std::optional<float>, 2>& millivolts) {
  json.key("millivolts").begin_array();
  for (const std::optional<float>& recorded : millivolts) {
    // Three decimals; a channel not read or reading an overload gives null.
    json.decimal(recorded && !quantities::is_overload(*recorded) ? recorded : std::nullopt, 3);
  }
  json.end_array();
}

void write_volts(json::JsonText& json, float volts) {
  // Volts times 1000 gives the recorded millivolts, the number the overload test takes.
  if (quantities::is_overload(static_cast<double>(volts) * 1000.0)) {
    json.null();
  } else {
    json.number(volts);
  }
}

}  // namespace outlets::web
