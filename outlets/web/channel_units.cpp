#include "outlets/web/channel_units.h"

#include <string>

#include "quantities/channel_meaning.h"

namespace outlets::web {

bool has_channel_units(const std::array<bool, 2>& recorded, const quantities::ChannelMeanings& meanings) {
  for (std::size_t channel = 0; channel < 2; ++channel) {
    if (recorded[channel] && !quantities::is_plain_millivolts(meanings[channel])) return true;
  }
  return false;
}

void write_unit_members(json::JsonText& json, const quantities::ChannelMeaning& meaning) {
  // The shown value is linear in the recorded number: its slope over a
  // thousand recorded units, so that a scaling of millivolts reads exactly.
  const double offset = quantities::shown_value(meaning, 0.0);
  const double per_recorded = (quantities::shown_value(meaning, 1000.0) - offset) / 1000.0;
  json.key("unit").string(quantities::shown_unit(meaning));
  json.key("per_recorded").number(per_recorded).key("offset").number(offset);
}

namespace {

void write_channel_unit(json::JsonText& json, std::size_t channel, const quantities::ChannelMeaning& meaning) {
  json.key(std::to_string(channel)).begin_object();
  write_unit_members(json, meaning);
  json.end_object();
}

}  // namespace

void write_channel_units(json::JsonText& json, const events::RecordingSettings& settings) {
  write_channel_units(json, settings.channel_on, settings.meanings);
}

void write_channel_units(json::JsonText& json, const std::array<bool, 2>& recorded,
                         const quantities::ChannelMeanings& meanings) {
  if (!has_channel_units(recorded, meanings)) return;
  json.key("units").begin_object();
  for (std::size_t channel = 0; channel < 2; ++channel) {
    if (recorded[channel]) write_channel_unit(json, channel, meanings[channel]);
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
    json.decimal(recorded && !quantities::is_overload(*recorded) ? recorded : std::nullopt, 3);
  }
  json.end_array();
}

void write_volts(json::JsonText& json, float volts) {
  if (quantities::is_overload(static_cast<double>(volts) * 1000.0)) {
    json.null();
  } else {
    json.number(volts);
  }
}

std::optional<std::string> overload_side(double recorded) {
  if (!quantities::is_overload(recorded)) return std::nullopt;
  if (recorded > 0.0) return "above";
  if (recorded < 0.0) return "below";
  return std::nullopt;  // no number: no side to draw it on
}

void write_overload_sides(json::JsonText& json, const std::array<std::optional<float>, 2>& millivolts) {
  std::array<std::optional<std::string>, 2> sides;
  for (std::size_t channel = 0; channel < 2; ++channel) {
    if (millivolts[channel]) sides[channel] = overload_side(*millivolts[channel]);
  }
  if (!sides[0] && !sides[1]) return;
  json.key("overloads").begin_array();
  for (const std::optional<std::string>& side : sides) {
    if (side) {
      json.string(*side);
    } else {
      json.null();
    }
  }
  json.end_array();
}

}  // namespace outlets::web
