#include "chartrec/recording_keys.h"

#include "chart/scale_keys.h"
#include "chartrec/chart_screen.h"

namespace chartrec {

KeyOutcome handle_recording_key(Recorder& r) {
  if (r.pressed_key == "E") {
    r.data_file.close();
    leave_chart(r);
    return KeyOutcome::leave;
  }
  if (chart::ask_scale_change(r.console, r.settings.scales, r.pressed_key) == chart::ScaleChange::accepted) {
    return KeyOutcome::restart_chart;
  }
  return KeyOutcome::resume_scans;
}

}  // namespace chartrec
