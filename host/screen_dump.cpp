/*
 * Writes a screen as two files. The .txt file holds each cell's character converted to UTF-8, one
 * line per row. The .png file holds the picture, built as 8-bit RGB, three bytes per pixel, from
 * glyph bits in text mode or palette colours in chart mode, and written with libpng's simplified
 * API. A failed write throws runtime_error with the path and the reason. The text file is written
 * first, so a failed PNG leaves the .txt in place.
 */
#include "host/screen_dump.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "host/cp437.h"

namespace host {
namespace {

using console::Screen;

// The text mode shows every cell light grey on black.
constexpr console::Rgb6 text_foreground{42, 42, 42};
constexpr console::Rgb6 text_background{0, 0, 0};

void put_pixel(RgbImage& image, int x, int y, console::Rgb6 colour) {
  // For a width of 640, pixel (2, 1) starts at byte (640 + 2) * 3 = 1926.
  const std::size_t at = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
  image.rgb[at] = colour_level(colour.red);
  image.rgb[at + 1] = colour_level(colour.green);
  image.rgb[at + 2] = colour_level(colour.blue);
}

RgbImage blank_image(int width, int height) {
  // The bytes start at zero, so a blank image is black.
  return RgbImage{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 3)};
}

RgbImage text_mode_image(const Screen& screen, const console::GlyphSource& glyphs) {
  RgbImage image = blank_image(Screen::columns * Screen::cell_width, screen.rows() * Screen::cell_height);
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= Screen::columns; ++column) {
      const console::Glyph& glyph = glyphs.glyph(screen.cell(row, column).character);
      for (int y = 0; y < Screen::cell_height; ++y) {
        for (int x = 0; x < Screen::cell_width; ++x) {
          // Bit 7 of each glyph row is the leftmost pixel.
          const bool lit = (glyph[std::size_t(y)] >> (7 - x)) & 1;
          put_pixel(image, (column - 1) * Screen::cell_width + x, (row - 1) * Screen::cell_height + y,
                    lit ? text_foreground : text_background);
        }
      }
    }
  }
  return image;
}

RgbImage chart_mode_image(const Screen& screen) {
  RgbImage image = blank_image(Screen::chart_width, Screen::chart_height);
  for (int y = 0; y < Screen::chart_height; ++y) {
    for (int x = 0; x < Screen::chart_width; ++x) put_pixel(image, x, y, screen.palette()[screen.pixel(x, y)]);
  }
  return image;
}

void write_text_file(const std::string& text, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // Checking after close also catches a failed final flush.
  if (!out) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

// This maps 0..63 onto 0..255 with rounding: 63 becomes 255, and 42 becomes (10710 + 31) / 63 =
// 170.
std::uint8_t colour_level(std::uint8_t component) { return std::uint8_t((component * 255 + 31) / 63); }

std::string screen_text(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= Screen::columns; ++column) text += cp437_to_utf8(screen.cell(row, column).character);
    text += '\n';
  }
  return text;
}

RgbImage screen_image(const Screen& screen, const console::GlyphSource& glyphs) {
  return screen.mode() == console::ScreenMode::text ? text_mode_image(screen, glyphs) : chart_mode_image(screen);
}

void write_png(const RgbImage& image, const std::string& path) {
  png_image description{};
  description.version = PNG_IMAGE_VERSION;
  description.width = png_uint_32(image.width);
  description.height = png_uint_32(image.height);
  description.format = PNG_FORMAT_RGB;
  // The row stride is width * 3 with no padding, and no colour map is passed.
  if (!png_image_write_to_file(&description, path.c_str(), 0, image.rgb.data(), image.width * 3, nullptr)) {
    // The reason is copied before png_image_free runs.
    const std::string reason = description.message;
    png_image_free(&description);
    throw std::runtime_error("cannot write " + path + ": " + reason);
  }
}

void write_screen_dump(const Screen& screen, const console::GlyphSource& glyphs, const std::string& file) {
  // The two writes are not atomic: if the PNG fails, the text file is already written.
  write_text_file(screen_text(screen), file + ".txt");
  write_png(screen_image(screen, glyphs), file + ".png");
}

}  // namespace host
