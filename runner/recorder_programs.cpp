/*
 * Entry points of the chart recorder and the meter. Each fills a ProgramInfo whose body runs the
 * program with a local StartOptions, and whose options write into that same StartOptions through
 * the program's start-option table. It then hands the ProgramInfo to run_program. Every lambda
 * captures the local by reference, which holds because run_program returns before the function
 * does.
 */
#include "runner/recorder_programs.h"

#include "chartrec/chartrec.h"
#include "chartrec/start_options.h"
#include "runner/app.h"
#include "voltmon/start_options.h"
#include "voltmon/voltmon.h"

namespace runner {

int chartrec_main(int argc, char** argv) {
  chartrec::StartOptions start;
  // Filled in member by member: GCC 12 takes the identity's name for
  // uninitialized in one aggregate of them all, in the optimised build.
  ProgramInfo program;
  program.identity = {.name = "chartrec", .watches_break_keys = true, .reports_line_number = true};
  program.body = [&start](console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners,
                          board::Instrument* instrument) {
    chartrec::run_chartrec(console, ports, listeners, start, instrument);
  };
  program.options = options_of_table(chartrec::start_option_heading, chartrec::start_option_table(start));
  // By the time run_program asks, the table's rows have already written any --record into start.
  program.options.starts_at_once = [&start] { return start.record; };
  // Only the recorder sets check, so only its start options are checked as a whole once every
  // option is read.
  program.options.check = [&start] { chartrec::check_start_options(start); };
  return run_program(argc, argv, program);
}

int voltmon_main(int argc, char** argv) {
  voltmon::StartOptions start;
  // Filled in member by member, as the recorder's.
  ProgramInfo program;
  program.identity = {.name = "voltmon", .watches_break_keys = false, .reports_line_number = false};
  // The meter is marked as keeping no data file.
  program.keeps_data_file = false;
  program.body = [&start](console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners,
                          board::Instrument* instrument) {
    voltmon::run_voltmon(console, ports, listeners, start, instrument);
  };
  program.options = options_of_table(voltmon::start_option_heading, voltmon::start_option_table(start));
  program.options.starts_at_once = [&start] { return start.measure; };
  return run_program(argc, argv, program);
}

}  // namespace runner
