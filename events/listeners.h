#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

#include "events/program_events.h"

namespace events {

// Every listener the host composed, told each event in the order they were
// added.
class Listeners : public ProgramEvents {
 public:
  void add(ProgramEvents& listener) { listeners_.push_back(&listener); }

  void state_changed(ProgramState state) override { tell(&ProgramEvents::state_changed, state); }
  void pause_changed(bool paused) override { tell(&ProgramEvents::pause_changed, paused); }
  void recording_started(const RecordingStart& start) override { tell(&ProgramEvents::recording_started, start); }
  void chart_restarted(const RecordingSettings& settings) override {
    tell(&ProgramEvents::chart_restarted, settings);
  }
  void scan_recorded(const Scan& scan) override { tell(&ProgramEvents::scan_recorded, scan); }
  void mark_placed(const Mark& mark) override { tell(&ProgramEvents::mark_placed, mark); }
  void alarm_changed(const AlarmChange& change) override { tell(&ProgramEvents::alarm_changed, change); }
  void recording_ended(const RecordingEnd& end) override { tell(&ProgramEvents::recording_ended, end); }
  void meter_read(const MeterReading& reading) override { tell(&ProgramEvents::meter_read, reading); }
  void loop_turned() override {
    for (ProgramEvents* listener : listeners_) listener->loop_turned();
  }
  bool takes_marks() const override {
    return std::any_of(listeners_.begin(), listeners_.end(), [](const ProgramEvents* l) { return l->takes_marks(); });
  }

 private:
  template <typename Event>
  void tell(void (ProgramEvents::*event)(Event), std::type_identity_t<Event> value) {
    for (ProgramEvents* listener : listeners_) (listener->*event)(value);
  }

  std::vector<ProgramEvents*> listeners_;
};

}  // namespace events
