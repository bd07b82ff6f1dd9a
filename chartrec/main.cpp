#include "chartrec/chartrec.h"
#include "chartrec/start_options.h"
#include "runner/app.h"

int main(int argc, char** argv) {
  chartrec::StartOptions start;
  // Filled in member by member: GCC 12 takes the identity's name for
  // uninitialized in one aggregate of them all, in the optimised build.
  runner::ProgramInfo program;
  program.identity = {.name = "chartrec", .watches_break_keys = true, .reports_line_number = true};
  program.body = [&start](console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners,
                          board::Instrument* instrument) {
    chartrec::run_chartrec(console, ports, listeners, start, instrument);
  };
  program.options = runner::options_of_table(chartrec::start_option_heading, chartrec::start_option_table(start));
  program.options.starts_at_once = [&start] { return start.record; };
  program.options.check = [&start] { chartrec::check_start_options(start); };
  return runner::run_program(argc, argv, program);
}
