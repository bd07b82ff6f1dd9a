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
  program.options.owns = voltmon::is_start_option;
  program.options.take = [&start](std::string_view name, std::optional<std::string_view> value) {
    voltmon::take_start_option(start, name, value);
  };
  program.options.starts_at_once = [&start] { return start.measure; };
  program.options.usage = std::string(voltmon::start_option_usage);
  return runner::run_program(argc, argv, program);
}
