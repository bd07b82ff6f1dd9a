#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/host_interface.h"
#include "console/screen.h"

namespace platform {

// A picture of 8-bit red, green, blue triples, row by row from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// A 6-bit palette component as an 8-bit level: c * 255 / 63, rounded.
std::uint8_t colour_level(std::uint8_t component);

// One line per screen row, each exactly 80 characters in UTF-8, ended by a
// line feed.
std::string screen_text(const console::Screen& screen);

// The screen at one pixel per pixel: 640x400 cells drawn with the glyphs in
// the text mode, the 640x480 pixel plane in the palette's colours in the
// chart mode.
RgbImage screen_image(const console::Screen& screen, const console::GlyphSource& glyphs);

// The picture as the bytes of a PNG file; throws std::runtime_error when it
// cannot be made.
std::string png_bytes(const RgbImage& image);

// Throws std::runtime_error naming the file when it cannot be written.
void write_png(const RgbImage& image, const std::string& path);

// Writes FILE.txt and FILE.png; throws std::runtime_error on failure.
void write_screen_dump(const console::Screen& screen, const console::GlyphSource& glyphs, const std::string& file);

}  // namespace platform
