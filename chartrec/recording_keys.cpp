#include "chartrec/recording_keys.h"

#include <string>
#include <utility>

#include "chart/scale_keys.h"
#include "chartrec/chart_screen.h"
#include "events/mark_requests.h"

namespace chartrec {

namespace {

// A numbered mark at the current scan, told to the listeners and
// acknowledged on the prompt line.
void place_mark(Recorder& r, int number, std::string note = {}) {
  r.elapsed_clock.update(r.console);
  const float elapsed = r.elapsed_clock.seconds();
  r.listeners.tell(events::Mark{.number = number, .scan = r.scan_count, .elapsed = elapsed, .note = std::move(note)});
  r.mark_notice.show(r.console, number, elapsed);
}

}  // namespace

void place_requested_marks(Recorder& r) {
  events::MarkRequests* requests = r.listeners.mark_requests();
  if (!requests) return;
  const bool taken = r.listeners.takes_marks();
  requests->set_open(taken);
  if (!taken) return;
  for (events::MarkRequest& request : requests->take_waiting()) place_mark(r, request.number, std::move(request.note));
}

KeyOutcome handle_recording_key(Recorder& r) {
  const console::Key key = *r.pressed_key;
  if (key == console::Key::character('E')) {
    if (events::MarkRequests* requests = r.listeners.mark_requests()) requests->close();
    r.data_file.close();
    leave_chart(r);
    return KeyOutcome::leave;
  }
  // The digits place marks only where a listener keeps them; elsewhere
  // they do nothing, as any other key.
  if (const std::optional<int> mark = mark_number(key); mark && r.listeners.takes_marks()) {
    place_mark(r, *mark);
    return KeyOutcome::resume_scans;
  }
  if (chart::ask_scale_change(r.console, r.settings.scales, key, r.chart_units.axis) == chart::ScaleChange::accepted) {
    return KeyOutcome::restart_chart;
  }
  return KeyOutcome::resume_scans;
}

}  // namespace chartrec
