/*
 * Turns a six-bit palette colour into eight-bit components and picks a terminal colour for it by
 * the smallest squared RGB distance. Direct-colour terminals get a packed 0xRRGGBB number.
 * Terminals of 256 colours get the nearest of the 216 cube colours and 24 greys. Terminals with
 * fewer colours get the nearest of the 16 ANSI colours.
 */
#include "platform/terminal/terminal_colours.h"

#include <array>
#include <limits>

namespace platform {
namespace {

struct Rgb8 {
  int red = 0;
  int green = 0;
  int blue = 0;
};

Rgb8 eight_bit(console::Rgb6 colour) {
  // Scales 0..63 to 0..255 with rounding: 63 gives 255, and 32 gives (8160 + 31) / 63 = 130.
  const auto level = [](int c) { return (c * 255 + 31) / 63; };
  return {level(colour.red), level(colour.green), level(colour.blue)};
}

int distance(Rgb8 a, Rgb8 b) {
  const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

// The ANSI colours in their order (black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones).
constexpr std::array<Rgb8, 16> ansi_colours = {{
    {0, 0, 0}, {170, 0, 0}, {0, 170, 0}, {170, 85, 0},
    {0, 0, 170}, {170, 0, 170}, {0, 170, 170}, {170, 170, 170},
    {85, 85, 85}, {255, 85, 85}, {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255}, {85, 255, 255}, {255, 255, 255},
}};

constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};
constexpr int cube_start = 16;
constexpr int grey_start = 232;
constexpr int greys = 24;

TerminalColour nearest_of_256(Rgb8 wanted) {
  int best = 0, best_distance = std::numeric_limits<int>::max();
  const auto consider = [&](int number, Rgb8 offered) {
    const int d = distance(wanted, offered);
    // The strict comparison keeps the lowest number among equally near colours.
    if (d < best_distance) best = number, best_distance = d;
  };
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        // The cube's numbers are 16 + 36r + 6g + b, so r = 5, g = 0, b = 0 is colour 196.
        consider(cube_start + 36 * r + 6 * g + b, {cube_levels[r], cube_levels[g], cube_levels[b]});
      }
    }
  }
  // The grey levels run 8, 18, …, 238 for colours 232 to 255.
  for (int i = 0; i < greys; ++i) consider(grey_start + i, {8 + 10 * i, 8 + 10 * i, 8 + 10 * i});
  return {best, false};
}

TerminalColour nearest_of_16(Rgb8 wanted, bool bright_is_bold) {
  int best = 0, best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < int(ansi_colours.size()); ++i) {
    const int d = distance(wanted, ansi_colours[std::size_t(i)]);
    if (d < best_distance) best = i, best_distance = d;
  }
  // A bright match turns into its dark counterpart plus bold: bright red 9 becomes 1, bold.
  if (bright_is_bold && best >= 8) return {best - 8, true};
  return {best, false};
}

// Direct colours below 8 are the first ANSI colours: what would fall there
// is black.
TerminalColour direct(Rgb8 wanted) {
  const int number = wanted.red << 16 | wanted.green << 8 | wanted.blue;
  return {number < 8 ? 0 : number, false};
}

}  // namespace

TerminalColour nearest_terminal_colour(console::Rgb6 colour, int colours) {
  if (colours >= direct_colours) return direct(eight_bit(colour));
  if (colours >= 256) return nearest_of_256(eight_bit(colour));
  // Only terminals of fewer than 16 colours show bright colours as bold.
  return nearest_of_16(eight_bit(colour), colours < 16);
}

}  // namespace platform
