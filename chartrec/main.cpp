#include "chartrec/chartrec.h"
#include "chartrec/start_options.h"
#include "runner/app.h"

int main(int argc, char** argv) {
  chartrec::StartOptions start;
  const runner::ProgramInfo program{
      {.name = "chartrec", .watches_break_keys = true, .reports_line_number = true},
      [&start](console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners) {
        chartrec::run_chartrec(console, ports, listeners, start);
      },
      {},
      {
          .owns = chartrec::is_start_option,
          .take = [&start](std::string_view name,
                           std::optional<std::string_view> value) { chartrec::take_start_option(start, name, value); },
          .starts_at_once = [&start] { return start.record; },
          .check = [&start] { chartrec::check_start_options(start); },
          .usage = std::string(chartrec::start_option_usage),
      },
  };
  return runner::run_program(argc, argv, program);
}
