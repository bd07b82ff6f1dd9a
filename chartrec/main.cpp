#include "chartrec/chartrec.h"
#include "runner/app.h"

int main(int argc, char** argv) {
  const runner::ProgramInfo program{
      {.name = "chartrec", .watches_break_keys = true, .reports_line_number = true},
      chartrec::run_chartrec,
      {},
  };
  return runner::run_program(argc, argv, program);
}
