#pragma once

#include <string_view>

namespace platform {

// Tells the user of a failure on standard error, on one line that starts
// with the program's name.
void print_error_line(std::string_view program_name, std::string_view message);

}  // namespace platform
