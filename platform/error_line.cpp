/*
 * Writes a failure to standard error as one line, prefixed by the program's name.
 */
#include "platform/error_line.h"

#include <iostream>

namespace platform {

void print_error_line(std::string_view program_name, std::string_view message) {
  std::cerr << program_name << ": " << message << '\n';
}

}  // namespace platform
