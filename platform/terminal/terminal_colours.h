#pragma once

#include "console/screen.h"

namespace platform {

// A colour as the terminal draws it: one of its numbered colours, bold
// where a terminal of eight colours shows the bright ones so.
struct TerminalColour {
  int number = 0;
  bool bold = false;
  friend bool operator==(const TerminalColour&, const TerminalColour&) = default;
};

// The terminal's colour nearest to a palette colour, for a terminal of
// `colours` colours: the palette colour itself in a terminal of direct
// colours (2^24 of them, numbered 0xRRGGBB); from the 6x6x6 cube and the
// grey ramp of a terminal of 256 or more (their values are fixed, unlike
// those of the first 16); else from the 16 ANSI colours at their usual
// values, the bright eight drawn bold in a terminal of eight.
TerminalColour nearest_terminal_colour(console::Rgb6 colour, int colours);
inline constexpr int direct_colours = 1 << 24;

}  // namespace platform
