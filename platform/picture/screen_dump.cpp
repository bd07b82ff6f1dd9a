#include "platform/picture/screen_dump.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "console/cp437.h"
#include "platform/picture/screen_picture.h"

namespace platform {
namespace {

using console::Screen;

void write_text_file(const std::string& text, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

std::uint8_t colour_level(std::uint8_t component) { return std::uint8_t((component * 255 + 31) / 63); }

std::string screen_text(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= Screen::columns; ++column) text += console::cp437_to_utf8(screen.cell(row, column).character);
    text += '\n';
  }
  return text;
}

RgbImage screen_image(const Screen& screen, const console::GlyphSource& glyphs) {
  Picture picture;
  render_screen(screen, glyphs, picture);
  RgbImage image{Picture::width, picture.height(), {}};
  image.rgb.reserve(std::size_t(image.width) * std::size_t(image.height) * 3);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < Picture::width; ++x) {
      const Argb pixel = picture.at(x, y);
      image.rgb.insert(image.rgb.end(), {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)});
    }
  }
  return image;
}

std::string png_bytes(const RgbImage& image) {
  png_image description{};
  description.version = PNG_IMAGE_VERSION;
  description.width = png_uint_32(image.width);
  description.height = png_uint_32(image.height);
  description.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  const auto stride = image.width * 3;
  std::string bytes;
  if (png_image_write_get_memory_size(description, size, 0, image.rgb.data(), stride, nullptr)) {
    bytes.resize(size);
    if (png_image_write_to_memory(&description, bytes.data(), &size, 0, image.rgb.data(), stride, nullptr)) {
      bytes.resize(size);
      return bytes;
    }
  }
  const std::string reason = description.message;
  png_image_free(&description);
  throw std::runtime_error("cannot make a PNG picture: " + reason);
}

void write_png(const RgbImage& image, const std::string& path) {
  png_image description{};
  description.version = PNG_IMAGE_VERSION;
  description.width = png_uint_32(image.width);
  description.height = png_uint_32(image.height);
  description.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&description, path.c_str(), 0, image.rgb.data(), image.width * 3, nullptr)) {
    const std::string reason = description.message;
    png_image_free(&description);
    throw std::runtime_error("cannot write " + path + ": " + reason);
  }
}

void write_screen_dump(const Screen& screen, const console::GlyphSource& glyphs, const std::string& file) {
  write_text_file(screen_text(screen), file + ".txt");
  write_png(screen_image(screen, glyphs), file + ".png");
}

}  // namespace platform
