/*
 * Reads alarm rules from their option text and keeps one alarm's on/off state. parse_alarm_rule
 * splits the text at colons and checks each field. Alarm::take compares each reading with the
 * threshold while the alarm is off, and with the threshold moved back by the hysteresis while it
 * is on.
 */
#include "events/alarm.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace events {
namespace {

std::optional<float> millivolts_in(std::string_view text) {
  float value = 0.0f;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars must use all of the text and give a finite number, so "12mV", "" and "inf" are all
  // refused.
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<AlarmKind> kind_in(std::string_view text) {
  for (const AlarmKind kind : {AlarmKind::above, AlarmKind::below}) {
    if (text == alarm_kind_name(kind)) return kind;
  }
  return std::nullopt;
}

std::vector<std::string_view> split_at_colons(std::string_view text) {
  std::vector<std::string_view> fields;
  // An empty field between colons is kept, so "0::5" gives three fields and then fails on its
  // empty kind.
  for (std::size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':')) {
    fields.push_back(text.substr(0, colon));
    text.remove_prefix(colon + 1);
  }
  fields.push_back(text);
  return fields;
}

}  // namespace

std::string_view alarm_kind_name(AlarmKind kind) { return kind == AlarmKind::above ? "above" : "below"; }

std::optional<AlarmRule> parse_alarm_rule(std::string_view text) {
  const std::vector<std::string_view> fields = split_at_colons(text);
  if (fields.size() < 3 || fields.size() > 4) return std::nullopt;
  if (fields[0] != "0" && fields[0] != "1") return std::nullopt;
  const std::optional<AlarmKind> kind = kind_in(fields[1]);
  const std::optional<float> threshold = millivolts_in(fields[2]);
  // Without a fourth field the hysteresis is 0, so the alarm goes off as soon as the reading is
  // back at the threshold.
  const std::optional<float> hysteresis = fields.size() == 4 ? millivolts_in(fields[3]) : 0.0f;
  if (!kind || !threshold || !hysteresis || *hysteresis < 0.0f) return std::nullopt;
  return AlarmRule{fields[0] == "1" ? 1 : 0, *kind, *threshold, *hysteresis};
}

bool Alarm::comes_on_at(float millivolts) const {
  return rule_.kind == AlarmKind::above ? millivolts > rule_.threshold_millivolts
                                        : millivolts < rule_.threshold_millivolts;
}

// For an "above" alarm at 100 mV with 5 mV of hysteresis, it comes on over 100 and goes off only
// at 95 or less.
bool Alarm::goes_off_at(float millivolts) const {
  const double threshold = rule_.threshold_millivolts;
  const double hysteresis = rule_.hysteresis_millivolts;
  return rule_.kind == AlarmKind::above ? millivolts <= threshold - hysteresis
                                        : millivolts >= threshold + hysteresis;
}

bool Alarm::take(float millivolts) {
  const bool changes = active_ ? goes_off_at(millivolts) : comes_on_at(millivolts);
  if (changes) active_ = !active_;
  return changes;
}

}  // namespace events
