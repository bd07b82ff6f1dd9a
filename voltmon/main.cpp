#include "runner/app.h"
#include "voltmon/voltmon.h"

int main(int argc, char** argv) {
  const runner::ProgramInfo program{
      {.name = "voltmon", .watches_break_keys = false, .reports_line_number = false},
      voltmon::run_voltmon,
      {},
  };
  return runner::run_program(argc, argv, program);
}
