#include "platform/terminal/sixel.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

constexpr int colours = 16;
constexpr char blank_sixel = '?';  // a column of six unset pixels

// Sixel colour components are percentages.
int percent(std::uint8_t component) { return (component * 100 + 31) / 63; }

void append_palette(std::string& out, const std::array<console::Rgb6, 16>& palette) {
  for (int i = 0; i < colours; ++i) {
    const auto& c = palette[std::size_t(i)];
    out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(c.red)) + ';' + std::to_string(percent(c.green)) +
           ';' + std::to_string(percent(c.blue));
  }
}

void append_run(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!' + std::to_string(count) + sixel;
  } else {
    out.append(std::size_t(count), sixel);
  }
}

// One colour's pass over a band: a sixel per column from the area's left
// edge on (blank up to it), runs compressed, the trailing blank columns
// left out.
void append_pass(std::string& out, const std::uint8_t* bits, const PixelRect& area) {
  int end = area.x + area.width;
  while (end > area.x && bits[end - 1] == 0) --end;
  int x = area.x;
  while (x < end && bits[x] == 0) ++x;
  append_run(out, blank_sixel, x);
  while (x < end) {
    int run = 1;
    while (x + run < end && bits[x + run] == bits[x]) ++run;
    append_run(out, char(blank_sixel + bits[x]), run);
    x += run;
  }
}

// The bits of one band, a row of sixels per colour, kept across bands.
struct BandBits {
  explicit BandBits(int picture_width) : width(picture_width), bits(std::size_t(colours * picture_width), 0) {}
  std::uint8_t* of(int colour) { return &bits[std::size_t(colour * width)]; }
  int width;
  std::vector<std::uint8_t> bits;
  std::array<bool, colours> used{};
};

// Columns outside the area stay blank, so each pass starts with a run of
// blank sixels up to the area.
void append_band(std::string& out, std::span<const std::uint8_t> indices, int height, int top, const PixelRect& area,
                 BandBits& band) {
  band.used = {};
  for (int colour = 0; colour < colours; ++colour) std::fill_n(band.of(colour) + area.x, area.width, 0);
  for (int dy = 0; dy < sixel_band_height && top + dy < height; ++dy) {
    const std::size_t row = std::size_t(top + dy) * std::size_t(band.width);
    for (int x = area.x; x < area.x + area.width; ++x) {
      const int colour = indices[row + std::size_t(x)] & (colours - 1);
      band.of(colour)[x] |= std::uint8_t(1 << dy);
      band.used[std::size_t(colour)] = true;
    }
  }
  bool first = true;
  for (int colour = 0; colour < colours; ++colour) {
    if (!band.used[std::size_t(colour)]) continue;
    if (!first) out += '$';  // back to the band's left edge for the next colour
    first = false;
    out += '#' + std::to_string(colour);
    append_pass(out, band.of(colour), area);
  }
}

}  // namespace

std::string encode_sixel(std::span<const std::uint8_t> indices, int width, int height,
                         const std::array<console::Rgb6, 16>& palette) {
  std::vector<PixelRect> bands;
  for (int top = 0; top < height; top += sixel_band_height) {
    bands.push_back({0, top, width, std::min(sixel_band_height, height - top)});
  }
  return encode_sixel(indices, width, height, palette, bands);
}

std::string encode_sixel(std::span<const std::uint8_t> indices, int width, int height,
                         const std::array<console::Rgb6, 16>& palette, std::span<const PixelRect> bands) {
  // Unset pixels stay as they are; every pixel is set by the pass of its
  // own colour. Raster attributes: square pixels, the picture's size.
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
  append_palette(out, palette);
  BandBits bits(width);
  int top = 0;
  for (const PixelRect& part : bands) {
    for (; top < part.y; top += sixel_band_height) out += '-';
    append_band(out, indices, height, top, part, bits);
  }
  out += "\x1b\\";
  return out;
}

bool attributes_announce_sixel(std::string_view reply) {
  const auto start = reply.find("\x1b[?");
  if (start == std::string_view::npos) return false;
  const auto end = reply.find('c', start);
  if (end == std::string_view::npos) return false;
  std::string_view list = reply.substr(start + 3, end - start - 3);
  while (!list.empty()) {
    const auto separator = list.find(';');
    if (list.substr(0, separator) == "4") return true;
    if (separator == std::string_view::npos) break;
    list.remove_prefix(separator + 1);
  }
  return false;
}

}  // namespace platform
