#pragma once

#include <string>

namespace platform {

// Asks the terminal for its primary device attributes (Esc [ c) and returns
// the reply, or what arrived of it within a short wait; empty when the
// terminal does not answer. Must run before the terminal is handed to
// ncurses.
std::string ask_device_attributes(int input_fd, int output_fd);

// The size of the terminal's character cell in pixels, when it tells.
struct CellPixels {
  int width = 0;
  int height = 0;
};
CellPixels cell_pixels(int fd);

}  // namespace platform
