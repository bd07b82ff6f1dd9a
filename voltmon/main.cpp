#include "runner/app.h"
#include "voltmon/start_options.h"
#include "voltmon/voltmon.h"

int main(int argc, char** argv) {
  voltmon::StartOptions start;
  // Filled in member by member: GCC 12 takes the identity's name for
  // uninitialized in one aggregate of them all, in the optimised build.
  runner::ProgramInfo program;
  program.identity = {.name = "voltmon", .watches_break_keys = false, .reports_line_number = false};
  program.body = [&start](console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners,
                          board::Instrument* instrument) {
    voltmon::run_voltmon(console, ports, listeners, start, instrument);
  };
  program.options = runner::options_of_table(voltmon::start_option_heading, voltmon::start_option_table(start));
  program.options.starts_at_once = [&start] { return start.measure; };
  return runner::run_program(argc, argv, program);
}
