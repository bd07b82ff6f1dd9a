#include "chartrec/chartrec.h"

#include "chartrec/configuration_menu.h"
#include "chartrec/recorder.h"
#include "chartrec/recording_start.h"

namespace chartrec {

void run_chartrec(console::Console& console, board::PortIo& ports) {
  console.hide_key_labels();
  console.clear_screen();
  // A new recorder holds every start-up value.
  Recorder r(console, ports);
  for (;;) {
    configuration_menu(r);
    run_recording(r);
  }
}

}  // namespace chartrec
