#include "chartrec/chartrec.h"

#include "chartrec/configuration_menu.h"
#include "chartrec/recorder.h"
#include "chartrec/recording_events.h"
#include "chartrec/recording_start.h"
#include "chartrec/unattended_start.h"

namespace chartrec {

namespace {

[[noreturn]] void run_menu_and_recordings(Recorder& r) {
  for (;;) {
    configuration_menu(r);
    run_recording(r);
  }
}

}  // namespace

void run_chartrec(console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners,
                  const StartOptions& options, board::Instrument* instrument) {
  console.hide_key_labels();
  console.clear_screen();
  // A new recorder holds every start-up value, unless an option set it.
  Recorder r(console, ports, listeners, instrument);
  apply_start_options(r, options);
  // Every way out is told on its way through; a break that a termination
  // signal caused looks the same from here.
  try {
    if (options.record) record_at_once(r, options);
    run_menu_and_recordings(r);
  } catch (const console::ProgramEnd&) {
    tell_program_ended(r, events::EndCause::exit_key);
    throw;
  } catch (const console::UserBreak&) {
    tell_program_ended(r, events::EndCause::user_break);
    throw;
  } catch (const console::Fault& fault) {
    tell_program_ended(r, events::EndCause::fault, fault.message());
    throw;
  }
}

}  // namespace chartrec
