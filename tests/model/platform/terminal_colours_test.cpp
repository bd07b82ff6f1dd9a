/*
 * Checks three choices the terminal back end makes from what the terminal can do. These are the
 * terminal colour nearest a 6-bit palette colour for a given number of colours, whether the chart
 * is drawn in sixel, in text or not at all, and which glyphs a text chart uses for a given
 * terminal type. Each test runs a table of cases through one free function and names the failing
 * case in the message.
 */
#include "platform/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/terminal_session.h"

namespace {

using platform::TerminalColour;

// A palette colour, the number of colours the terminal offers, and the expected result; the flag
// in the expected value is set only in the 8-colour rows for bright colours, which are shown bold.
struct Case {
  console::Rgb6 palette_colour;
  int colours;
  TerminalColour expected;
};

TEST(TerminalColours, PaletteColoursTakeTheNearestTerminalColour) {
  // In the 256-colour rows the expected index follows the 6x6x6 cube 16+36r+6g+b, with each
  // channel taken to a step from 0 to 5. For example, 63,35,0 gives steps 5,2,0 and 16+180+12=208.
  // Greys can go to the ramp above 231, as 42,42,42 goes to 248.
  const std::vector<Case> cases = {
      // Direct colours: the palette colour itself.
      {{63, 35, 0}, 1 << 24, {0xFF8E00, false}},
      {{21, 63, 63}, 1 << 24, {0x55FFFF, false}},
      {{0, 0, 1}, 1 << 24, {0, false}},  // not ANSI colour 4
      // 256 colours: the cube and the grey ramp, never the first 16.
      {{0, 0, 0}, 256, {16, false}},
      {{63, 63, 63}, 256, {231, false}},
      {{63, 35, 0}, 256, {208, false}},  // the hot keys' orange
      {{21, 63, 21}, 256, {83, false}},  // light green, channel 0's trace
      {{21, 63, 63}, 256, {87, false}},  // light cyan, channel 1's trace
      {{42, 42, 42}, 256, {248, false}},
      {{0, 0, 42}, 256, {19, false}},
      // 16 colours: the PC's colours are the ANSI ones in another order.
      {{0, 0, 42}, 16, {4, false}},
      {{0, 42, 42}, 16, {6, false}},
      {{42, 21, 0}, 16, {3, false}},
      {{21, 21, 63}, 16, {12, false}},
      {{63, 63, 63}, 16, {15, false}},
      // 8 colours: the bright ones bold.
      {{21, 63, 21}, 8, {2, true}},
      {{63, 63, 63}, 8, {7, true}},
      {{42, 42, 42}, 8, {7, false}},
      {{0, 0, 0}, 8, {0, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::nearest_terminal_colour(c.palette_colour, c.colours), c.expected)
        << int(c.palette_colour.red) << "," << int(c.palette_colour.green) << "," << int(c.palette_colour.blue)
        << " of " << c.colours;
  }
}

TEST(TerminalColours, ChartIsSixelTextOrNoneAsChosenAndAsTheTerminalCan) {
  using platform::ChartChoice;
  using platform::ChartDrawing;
  struct Choice {
    ChartChoice choice;
    bool announces_sixel;
    bool can_show_text;
    ChartDrawing expected;
  };
  // Automatic picks sixel when the terminal announces it, else text when it can show text, else
  // none; an explicit sixel choice holds even when sixel is not announced, while text still needs
  // a terminal that can show it.
  const std::vector<Choice> choices = {
      {ChartChoice::automatic, true, true, ChartDrawing::sixel},
      {ChartChoice::automatic, true, false, ChartDrawing::sixel},
      {ChartChoice::automatic, false, true, ChartDrawing::text},
      {ChartChoice::automatic, false, false, ChartDrawing::none},
      {ChartChoice::sixel, false, false, ChartDrawing::sixel},
      {ChartChoice::text, true, true, ChartDrawing::text},
      {ChartChoice::text, true, false, ChartDrawing::none},
  };
  for (const Choice& c : choices) {
    EXPECT_EQ(platform::chart_drawing(c.choice, c.announces_sixel, c.can_show_text), c.expected)
        << int(c.choice) << c.announces_sixel << c.can_show_text;
  }
}

TEST(TerminalColours, TextChartIsInHalfBlocksOnlyOnTheLinuxConsole) {
  using platform::ChartGlyphs;
  // Only the exact type linux, or linux followed by a dash, gets half blocks; the match is
  // case-sensitive, and a longer name such as linuxish does not count.
  const std::vector<std::pair<std::string_view, ChartGlyphs>> types = {
      {"linux", ChartGlyphs::half_blocks},      {"linux-16color", ChartGlyphs::half_blocks},
      {"linux-m", ChartGlyphs::half_blocks},    {"xterm-256color", ChartGlyphs::braille},
      {"tmux-256color", ChartGlyphs::braille},  {"linuxish", ChartGlyphs::braille},
      {"Linux", ChartGlyphs::braille},          {"", ChartGlyphs::braille},
  };
  for (const auto& [type, expected] : types) EXPECT_EQ(platform::chart_glyphs(type), expected) << type;
}

}  // namespace
