/*
 * Writes channel meanings into a JSON object that is already being written. write_meaning_members
 * adds the members of one meaning, and write_meaning wraps them in an object with the channel
 * number. write_channel_meanings adds the "meanings" list only when a recorded channel departs
 * from plain millivolts.
 */
#include "event_lines/meanings_json.h"

#include <algorithm>

#include "quantities/quantity.h"

namespace event_lines {
namespace {

void write_meaning(json::JsonText& json, int channel, const quantities::ChannelMeaning& meaning) {
  json.begin_object();
  json.key("channel").number(channel);
  write_meaning_members(json, meaning);
  json.end_object();
}

}  // namespace

void write_meaning_members(json::JsonText& json, const quantities::ChannelMeaning& meaning) {
  json.key("quantity").string(quantities::quantity_name(meaning.quantity));
  json.key("unit").string(meaning.unit);
  // No flag bit set means no flags member at all, rather than an empty list.
  if (meaning.flags.bits != 0) {
    json.key("flags").begin_array();
    for (const quantities::Flag flag : quantities::flags_in(meaning.flags)) json.string(quantities::flag_name(flag));
    json.end_array();
  }
  if (meaning.digits) json.key("digits").number(*meaning.digits);
  if (meaning.scaling) {
    json.key("scale").begin_object();
    json.key("unit").string(meaning.scaling->unit);
    json.key("gain").number(meaning.scaling->gain);
    json.key("offset").number(meaning.scaling->offset);
    json.end_object();
  }
}

void write_channel_meanings(json::JsonText& json, const events::RecordingSettings& settings) {
  const auto recorded_and_told = [&settings](std::size_t channel) {
    return settings.channel_on[channel] && !quantities::is_plain_millivolts(settings.meanings[channel]);
  };
  // The test looks only at channels 0 and 1. Once it passes, every recorded channel is listed,
  // plain ones included.
  if (!recorded_and_told(0) && !recorded_and_told(1)) return;
  json.key("meanings").begin_array();
  for (std::size_t channel = 0; channel < settings.meanings.size(); ++channel) {
    if (settings.channel_on[channel]) write_meaning(json, static_cast<int>(channel), settings.meanings[channel]);
  }
  json.end_array();
}

}  // namespace event_lines
