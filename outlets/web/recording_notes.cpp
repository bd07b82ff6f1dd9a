/*
 * Keeps what a joining client is told first: the latest marks, with the oldest dropped past
 * mark_limit, and one text per alarm keyed by channel, kind and threshold.
 */
#include "outlets/web/recording_notes.h"

#include "events/alarm.h"

namespace outlets::web {

void RecordingNotes::add_mark(std::string text) {
  if (marks_.size() == mark_limit) marks_.pop_front();
  marks_.push_back(std::move(text));
}

void RecordingNotes::set_alarm(const events::AlarmChange& change, std::string text) {
  const std::string alarm = std::to_string(change.channel) + ' ' + std::string(events::alarm_kind_name(change.kind)) +
                            ' ' + std::to_string(change.threshold_millivolts);
  // A later change of the same alarm replaces its text. text() gives alarms in key order, not in
  // the order they arrived.
  alarms_[alarm] = std::move(text);
}

void RecordingNotes::clear() {
  marks_.clear();
  alarms_.clear();
}

std::string RecordingNotes::text() const {
  std::string text;
  for (const std::string& mark : marks_) text += mark;
  for (const auto& [alarm, change] : alarms_) text += change;
  return text;
}

}  // namespace outlets::web
