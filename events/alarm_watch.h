#pragma once

#include <functional>
#include <vector>

#include "events/alarm.h"
#include "events/program_events.h"

namespace events {

// Watches each recorded scan's readings against the alarms and tells the
// listener every change right after the scan that made it; an alarm coming
// on rings the bell. Every other event passes through unchanged. Alarms
// start off with each recording; one on a channel not recorded stays off.
class AlarmWatch : public ProgramEvents {
 public:
  AlarmWatch(const std::vector<AlarmRule>& rules, ProgramEvents& listener, std::function<void()> bell);

  void state_changed(ProgramState state) override { listener_.state_changed(state); }
  void pause_changed(bool paused) override { listener_.pause_changed(paused); }
  void recording_started(const RecordingStart& start) override;
  void chart_restarted(const RecordingSettings& settings) override { listener_.chart_restarted(settings); }
  void scan_recorded(const Scan& scan) override;
  void mark_placed(const Mark& mark) override { listener_.mark_placed(mark); }
  void alarm_changed(const AlarmChange& change) override { listener_.alarm_changed(change); }
  void recording_ended(const RecordingEnd& end) override { listener_.recording_ended(end); }
  void meter_read(const MeterReading& reading) override { listener_.meter_read(reading); }
  void loop_turned() override { listener_.loop_turned(); }
  bool takes_marks() const override { return listener_.takes_marks(); }

 private:
  std::vector<Alarm> alarms_;
  ProgramEvents& listener_;
  std::function<void()> bell_;
};

}  // namespace events
