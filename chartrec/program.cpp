#include "chartrec/chartrec.h"

#include "chartrec/configuration_menu.h"
#include "chartrec/recorder.h"
#include "chartrec/recording_start.h"

namespace chartrec {

void run_chartrec(console::Console& console, board::PortIo& ports) {
  Recorder r(console, ports);
  console.hide_key_labels();
  console.clear_screen();
  reset_to_start_up_values(r);
  for (;;) {
    configuration_menu(r);
    run_recording(r);
  }
}

}  // namespace chartrec
