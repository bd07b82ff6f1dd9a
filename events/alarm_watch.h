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

  void tell(const ProgramEvent& event) override;
  bool takes_marks() const override { return listener_.takes_marks(); }
  MarkRequests* mark_requests() override { return listener_.mark_requests(); }

 private:
  void check_alarms(const Scan& scan);

  std::vector<Alarm> alarms_;
  ProgramEvents& listener_;
  std::function<void()> bell_;
};

}  // namespace events
