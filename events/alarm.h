#pragma once

#include <optional>
#include <string_view>

#include "events/program_events.h"

namespace events {

// An alarm on one channel's readings: comes on when the reading goes beyond
// the threshold, and goes off only once it is back on the near side by the
// hysteresis, so that a noisy reading at the threshold does not chatter.
struct AlarmRule {
  int channel = 0;
  AlarmKind kind = AlarmKind::above;
  float threshold_millivolts = 0.0f;
  float hysteresis_millivolts = 0.0f;  // never negative
};

// "CHANNEL:above|below:MILLIVOLTS[:HYSTERESIS]", channel 0 or 1; none when
// the text is not one.
std::optional<AlarmRule> parse_alarm_rule(std::string_view text);

// "above" or "below", as the option, the events file, the stream and the
// metrics all spell it.
std::string_view alarm_kind_name(AlarmKind kind);

// One alarm's state as readings come.
class Alarm {
 public:
  explicit Alarm(const AlarmRule& rule) : rule_(rule) {}

  const AlarmRule& rule() const { return rule_; }
  bool active() const { return active_; }
  // Takes a reading; returns whether the alarm came on or went off with it.
  bool take(float millivolts);
  // Off again, as at the start of a recording.
  void reset() { active_ = false; }

 private:
  bool comes_on_at(float millivolts) const;
  bool goes_off_at(float millivolts) const;

  AlarmRule rule_;
  bool active_ = false;
};

}  // namespace events
