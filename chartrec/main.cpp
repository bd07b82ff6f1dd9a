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
  program.options.owns = chartrec::is_start_option;
  program.options.take = [&start](std::string_view name, std::optional<std::string_view> value) {
    chartrec::take_start_option(start, name, value);
  };
  program.options.starts_at_once = [&start] { return start.record; };
  program.options.check = [&start] { chartrec::check_start_options(start); };
  program.options.usage = std::string(chartrec::start_option_usage);
  return runner::run_program(argc, argv, program);
}
