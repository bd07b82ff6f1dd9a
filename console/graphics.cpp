/*
 * Checks the console's graphics arguments and hands them to the screen model; a switch into chart
 * mode is refused when the display cannot show it.
 */
#include "console/console.h"

namespace console {

namespace {

constexpr std::int32_t no_change = -1;
constexpr std::int32_t component_bits = 0x3F3F3F;

}  // namespace

bool Console::set_screen_mode(ScreenMode mode) {
  // Only entering chart mode asks the display; a switch while already in chart mode always goes
  // ahead.
  if (mode == ScreenMode::chart && screen_.mode() != ScreenMode::chart && !host_.display.chart_mode_available()) {
    return false;
  }
  screen_.set_mode(mode);
  return true;
}

// The value packs 65536 * blue + 256 * green + red.
void Console::set_palette(int index, std::int32_t value) {
  if (index < 0 || index > 15) {
    throw Fault(fault_message::illegal_function_call);
  }
  if (value == no_change) {
    return;
  }
  // Each component has six bits, at shifts 0, 8 and 16: 0x3F0000 gives blue 63, while 0x40 sets a
  // bit outside them and faults.
  if ((value & ~component_bits) != 0) {
    throw Fault(fault_message::illegal_function_call);
  }
  const auto component = [value](int shift) { return static_cast<std::uint8_t>((value >> shift) & 0x3F); };
  screen_.set_palette_entry(index, Rgb6{component(0), component(8), component(16)});
}

namespace {

// -1 is the current colour; otherwise the low byte, anything above 15
// drawing in 15.
std::uint8_t drawing_colour(int colour, std::uint8_t current) {
  if (colour == -1) {
    return current;
  }
  // For example 0x105 draws in 5 and 0xF3 (243) in 15.
  const int low_byte = colour & 0xFF;
  return static_cast<std::uint8_t>(low_byte > 15 ? 15 : low_byte);
}

}  // namespace

void Console::draw_line(int x1, int y1, int x2, int y2, int colour) {
  screen_.draw_line(x1, y1, x2, y2, drawing_colour(colour, screen_.current_colour()));
}

void Console::set_pixel(int x, int y, int colour) {
  screen_.set_pixel(x, y, drawing_colour(colour, screen_.current_colour()));
}

}  // namespace console
