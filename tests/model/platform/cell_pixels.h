#pragma once

#include <array>
#include <cstdint>

// One text cell's 8x16 pixels of the chart, every pixel black until set.
struct CellPixels {
  std::array<std::uint8_t, 8 * 16> pixels{};

  CellPixels& set(int x, int y, std::uint8_t colour) {
    pixels[std::size_t(y * 8 + x)] = colour;
    return *this;
  }
  CellPixels& column(int x, std::uint8_t colour) {
    for (int y = 0; y < 16; ++y) set(x, y, colour);
    return *this;
  }
  const std::uint8_t* top_left() const { return pixels.data(); }
};
