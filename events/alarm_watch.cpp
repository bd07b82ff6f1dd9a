#include "events/alarm_watch.h"

#include <utility>

namespace events {

AlarmWatch::AlarmWatch(const std::vector<AlarmRule>& rules, ProgramEvents& listener, std::function<void()> bell)
    : alarms_(rules.begin(), rules.end()), listener_(listener), bell_(std::move(bell)) {}

void AlarmWatch::recording_started(const RecordingStart& start) {
  for (Alarm& alarm : alarms_) alarm.reset();
  listener_.recording_started(start);
}

void AlarmWatch::scan_recorded(const Scan& scan) {
  listener_.scan_recorded(scan);
  bool came_on = false;
  for (Alarm& alarm : alarms_) {
    const AlarmRule& rule = alarm.rule();
    const std::optional<float> reading = scan.millivolts[static_cast<std::size_t>(rule.channel)];
    if (!reading || !alarm.take(*reading)) continue;
    came_on = came_on || alarm.active();
    listener_.alarm_changed(
        {rule.channel, rule.kind, rule.threshold_millivolts, alarm.active(), *reading, scan.number, scan.elapsed});
  }
  if (came_on) bell_();
}

}  // namespace events
