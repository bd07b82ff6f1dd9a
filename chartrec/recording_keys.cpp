#include "chartrec/recording_keys.h"

#include "chart/scale_keys.h"
#include "chartrec/chart_screen.h"

namespace chartrec {

namespace {

// A numbered mark at the current scan, told to the listeners and
// acknowledged on the prompt line.
void place_mark(Recorder& r, int number) {
  r.elapsed_clock.update(r.console);
  const float elapsed = r.elapsed_clock.seconds();
  r.listeners.tell(events::Mark{.number = number, .scan = r.scan_count, .elapsed = elapsed});
  r.mark_notice.show(r.console, number, elapsed);
}

}  // namespace

KeyOutcome handle_recording_key(Recorder& r) {
  const console::Key key = *r.pressed_key;
  if (key == console::Key::character('E')) {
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
  if (chart::ask_scale_change(r.console, r.settings.scales, key) == chart::ScaleChange::accepted) {
    return KeyOutcome::restart_chart;
  }
  return KeyOutcome::resume_scans;
}

}  // namespace chartrec
