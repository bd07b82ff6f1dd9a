#include "chartrec/chartrec.h"
#include "host/app.h"

int main(int argc, char** argv) {
  const host::ProgramInfo program{
      {.name = "chartrec", .watches_break_keys = true, .reports_line_number = true},
      chartrec::run_chartrec,
      {},
  };
  return host::run_program(argc, argv, program);
}
