#include "runner/app.h"
#include "voltmon/start_options.h"
#include "voltmon/voltmon.h"

int main(int argc, char** argv) {
  voltmon::StartOptions start;
  const runner::ProgramInfo program{
      {.name = "voltmon", .watches_break_keys = false, .reports_line_number = false},
      [&start](console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners) {
        voltmon::run_voltmon(console, ports, listeners, start);
      },
      {},
      {
          .owns = voltmon::is_start_option,
          .take = [&start](std::string_view name,
                           std::optional<std::string_view> value) { voltmon::take_start_option(start, name, value); },
          .starts_at_once = [&start] { return start.measure; },
          .check = {},
          .usage = std::string(voltmon::start_option_usage),
      },
  };
  return runner::run_program(argc, argv, program);
}
