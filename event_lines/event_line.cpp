/*
 * Gives each kind of event line its name in the file and its moment by visiting the variant; an
 * OtherEvent keeps the name it was read with.
 */
#include "event_lines/event_line.h"

namespace event_lines {
namespace {

std::string_view name_of(const Start&) { return "start"; }
std::string_view name_of(const Restart&) { return "restart"; }
std::string_view name_of(const MarkPlaced&) { return "mark"; }
std::string_view name_of(const AlarmChanged&) { return "alarm"; }
std::string_view name_of(const Missed&) { return "missed"; }
std::string_view name_of(const MeaningChanged&) { return "meaning"; }
std::string_view name_of(const Ended&) { return "end"; }
std::string_view name_of(const OtherEvent& other) { return other.event; }

}  // namespace

std::string_view event_name(const EventLine& line) {
  return std::visit([](const auto& event) { return name_of(event); }, line);
}

const Moment& moment_of(const EventLine& line) {
  // Every alternative has a member at, so the lambda returns a reference into line that is valid
  // only while line lives.
  return std::visit([](const auto& event) -> const Moment& { return event.at; }, line);
}

}  // namespace event_lines
