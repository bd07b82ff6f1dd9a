#include "host/app.h"
#include "voltmon/voltmon.h"

int main(int argc, char** argv) {
  const host::ProgramInfo program{
      {.name = "voltmon", .watches_break_keys = false, .reports_line_number = false},
      voltmon::run_voltmon,
      {},
  };
  return host::run_program(argc, argv, program);
}
