/*
 * Passes every event on to the listener. After each scan, it feeds the scan's readings to the
 * alarms and tells each change as an AlarmChange.
 */
#include "events/alarm_watch.h"

#include <utility>

namespace events {

AlarmWatch::AlarmWatch(const std::vector<AlarmRule>& rules, ProgramEvents& listener, std::function<void()> bell)
    : alarms_(rules.begin(), rules.end()), listener_(listener), bell_(std::move(bell)) {}

void AlarmWatch::tell(const ProgramEvent& event) {
  // The reset comes before the start is passed on, so no alarm state from an earlier recording
  // carries over.
  if (std::holds_alternative<RecordingStart>(event)) {
    for (Alarm& alarm : alarms_) alarm.reset();
  }
  listener_.tell(event);
  if (const auto* scan = std::get_if<Scan>(&event)) check_alarms(*scan);
}

// Each change is told right after the scan that made it.
void AlarmWatch::check_alarms(const Scan& scan) {
  bool came_on = false;
  for (Alarm& alarm : alarms_) {
    const AlarmRule& rule = alarm.rule();
    const std::optional<float> reading = scan.millivolts[static_cast<std::size_t>(rule.channel)];
    // A channel without a reading leaves its alarm untouched. take both tests the reading and
    // flips the state, so it must run only once per reading.
    if (!reading || !alarm.take(*reading)) continue;
    came_on = came_on || alarm.active();
    listener_.tell(
        AlarmChange{rule.channel, rule.kind, rule.threshold_millivolts, alarm.active(), *reading, scan.number, scan.elapsed});
  }
  if (came_on) bell_();
}

}  // namespace events
