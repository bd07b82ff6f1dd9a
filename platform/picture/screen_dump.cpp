/*
 * Makes dumps of the console screen: its text in UTF-8 and its picture as PNG. screen_image paints
 * the screen into a Picture and repacks its ARGB pixels as RGB triples. png_bytes and write_png
 * both build a PngSource, which gives libpng an indexed form when the picture has at most 256
 * colours and the plain triples otherwise. write_screen_dump writes the text file first and the
 * PNG second, under one base name.
 */
#include "platform/picture/screen_dump.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "console/cp437.h"
#include "platform/picture/screen_picture.h"

namespace platform {
namespace {

using console::Screen;

// The stream is checked after close, so an error that happens while flushing the text is reported
// as well as one on opening.
void write_text_file(const std::string& text, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

// Adding 31 (about half of 63) before dividing rounds to the nearest level. Component 32 gives
// (8160 + 31) / 63 = 130, where 129.5 is the exact value. Component 63 gives 255.
std::uint8_t colour_level(std::uint8_t component) { return std::uint8_t((component * 255 + 31) / 63); }

// Rows and columns count from 1, as Screen::cell takes them. Each cell's CP437 byte may become
// more than one UTF-8 byte.
std::string screen_text(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= Screen::columns; ++column) text += console::cp437_to_utf8(screen.cell(row, column).character);
    text += '\n';
  }
  return text;
}

// Each ARGB pixel drops its alpha byte and yields red, green and blue in that order. The reserve
// sizes the buffer once for width * height * 3 bytes.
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

namespace {

// The picture as a PNG's palette and one index a pixel, when it has few
// enough colours: a screen has sixteen, and a third of the bytes, packed
// and left unfiltered, is far less for the compressor to do.
struct PalettePicture {
  // Three bytes per palette entry, in order of first appearance, so an index times 3 finds its
  // colour.
  std::vector<std::uint8_t> colours;  // red, green, blue a colour
  std::vector<std::uint8_t> indices;
};

constexpr std::size_t most_palette_colours = 256;

// last_colour starts above any 24-bit colour, so the first pixel is always looked up. A run of
// equal pixels reuses last_index without searching. A new colour is searched linearly among the
// known ones and appended when absent. A 257th distinct colour gives nullopt. Indices therefore
// stay within 0..255 and fit a byte.
std::optional<PalettePicture> palette_picture(const RgbImage& image) {
  PalettePicture picture;
  picture.indices.reserve(image.rgb.size() / 3);
  std::uint32_t last_colour = 0xffffffff;
  std::uint8_t last_index = 0;
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    const std::uint32_t colour = std::uint32_t(image.rgb[i]) << 16 | std::uint32_t(image.rgb[i + 1]) << 8 | image.rgb[i + 2];
    if (colour != last_colour) {
      std::size_t index = 0;
      const std::size_t known = picture.colours.size() / 3;
      while (index < known && !std::equal(image.rgb.begin() + std::ptrdiff_t(i), image.rgb.begin() + std::ptrdiff_t(i + 3),
                                          picture.colours.begin() + std::ptrdiff_t(index * 3))) {
        ++index;
      }
      if (index == known) {
        if (known == most_palette_colours) return std::nullopt;
        picture.colours.insert(picture.colours.end(), image.rgb.begin() + std::ptrdiff_t(i), image.rgb.begin() + std::ptrdiff_t(i + 3));
      }
      last_colour = colour;
      last_index = std::uint8_t(index);
    }
    picture.indices.push_back(last_index);
  }
  return picture;
}

// What the PNG writer is given: the palette form when there is one, else
// the triples themselves.
struct PngSource {
  // Zero-initialised, as libpng's simplified API expects before the version and the other fields
  // are set.
  png_image description{};
  // Declared before pixels and colour_map, and filled in the initialiser, so those pointers can
  // point into its vectors.
  std::optional<PalettePicture> palette;
  const void* pixels = nullptr;
  const void* colour_map = nullptr;
  // The row length counts components: one index byte per pixel in the palette form, and three
  // bytes in the RGB form.
  png_int_32 stride = 0;

  explicit PngSource(const RgbImage& image) : palette(palette_picture(image)) {
    description.version = PNG_IMAGE_VERSION;
    description.width = png_uint_32(image.width);
    description.height = png_uint_32(image.height);
    if (palette) {
      description.format = PNG_FORMAT_RGB_COLORMAP;
      description.colormap_entries = png_uint_32(palette->colours.size() / 3);
      pixels = palette->indices.data();
      colour_map = palette->colours.data();
      stride = png_int_32(image.width);
    } else {
      description.format = PNG_FORMAT_RGB;
      pixels = image.rgb.data();
      stride = png_int_32(image.width * 3);
    }
  }
  // Copying is deleted because pixels and colour_map would still point into the other object's
  // palette.
  PngSource(const PngSource&) = delete;
  PngSource& operator=(const PngSource&) = delete;
  // Frees whatever libpng holds in the description, after a write that finished or failed.
  ~PngSource() { png_image_free(&description); }
};

}  // namespace

// A first pass asks libpng for the size, and a second pass writes into a buffer of that size. size
// is then updated to the bytes actually written, so the string is trimmed to them. Either pass
// failing leaves libpng's message in the description for the exception.
std::string png_bytes(const RgbImage& image) {
  PngSource source(image);
  png_alloc_size_t size = 0;
  std::string bytes;
  if (png_image_write_get_memory_size(source.description, size, 0, source.pixels, source.stride, source.colour_map)) {
    bytes.resize(size);
    if (png_image_write_to_memory(&source.description, bytes.data(), &size, 0, source.pixels, source.stride,
                                  source.colour_map)) {
      bytes.resize(size);
      return bytes;
    }
  }
  throw std::runtime_error(std::string("cannot make a PNG picture: ") + source.description.message);
}

void write_png(const RgbImage& image, const std::string& path) {
  PngSource source(image);
  if (!png_image_write_to_file(&source.description, path.c_str(), 0, source.pixels, source.stride, source.colour_map)) {
    throw std::runtime_error("cannot write " + path + ": " + source.description.message);
  }
}

// If the text file cannot be written, the exception stops the call before the PNG is tried.
void write_screen_dump(const Screen& screen, const console::GlyphSource& glyphs, const std::string& file) {
  write_text_file(screen_text(screen), file + ".txt");
  write_png(screen_image(screen, glyphs), file + ".png");
}

}  // namespace platform
