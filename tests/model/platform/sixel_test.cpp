/*
 * Checks the sixel encoder, and the test for sixel support in device attributes, by decoding the
 * encoder's output as a terminal would. decode reads the raster attributes, colour register
 * definitions, colour selections, repeats and band moves into a grid of pixels. It fails the test
 * on any pixel outside the picture or drawn twice. expect_round_trip compares that grid with the
 * source picture. The tests cover a picture whose last band is only partly filled, the size of a
 * large mostly black frame, drawing only chosen rectangles, palette percentages and the count of
 * colour passes.
 */
#include "platform/terminal/sixel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using console::Rgb6;

// What a terminal makes of sixel data: the pixels each colour pass sets,
// and the colour registers as percentages.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // -1 where nothing was drawn
  // Filled only by "#n;2;r;g;b" definitions; a register that is never defined stays all zero.
  std::array<std::array<int, 3>, 16> registers{};
  // Counts colour selections that carry no definition, one for each colour pass.
  int passes = 0;
};

// Reads decimal digits from i onward and leaves i on the first non-digit; with no digit there it
// returns 0 and i does not move.
int read_number(std::string_view data, std::size_t& i) {
  int n = 0;
  while (i < data.size() && data[i] >= '0' && data[i] <= '9') n = n * 10 + (data[i++] - '0');
  return n;
}

Decoded decode(std::string_view data) {
  Decoded out;
  // The data must open with ESC P and end with ESC backslash; only what lies between them is
  // parsed.
  EXPECT_EQ(data.substr(0, 2), "\x1bP");
  EXPECT_EQ(data.substr(data.size() - 2), "\x1b\\");
  // Parsing starts after the 'q' that opens the sixel data, and the next character must begin the
  // raster attributes.
  std::size_t i = data.find('q') + 1;
  EXPECT_EQ(data[i++], '"');
  // The aspect ratio fields are read and dropped; the next two fields give the width and height in
  // pixels.
  read_number(data, ++i);  // aspect ratio
  read_number(data, ++i);
  out.width = read_number(data, ++i);
  out.height = read_number(data, ++i);
  // -1 marks every pixel as undrawn, so a pixel the encoder skips shows up as -1 when the grid is
  // compared.
  out.pixels.assign(std::size_t(out.width * out.height), -1);
  // top is the first pixel row of the current six-row band.
  int colour = 0, x = 0, top = 0;
  // A sixel character minus '?' is a 6-bit mask whose bit k lights row top+k at column x, and x
  // advances once per repeat; '@' sets only the band's top row, '~' (63) sets all six.
  const auto put = [&](char sixel, int count) {
    for (int k = 0; k < count; ++k, ++x) {
      for (int bit = 0; bit < 6; ++bit) {
        if (((sixel - '?') >> bit) & 1) {
          if (x >= out.width || top + bit >= out.height) {
            ADD_FAILURE() << "pixel outside the picture at " << x << "," << top + bit;
            continue;
          }
          int& pixel = out.pixels[std::size_t((top + bit) * out.width + x)];
          // A pixel set by two passes fails here, so the encoder must draw each pixel in at most
          // one colour pass.
          EXPECT_EQ(pixel, -1) << "pixel drawn twice at " << x << "," << top + bit;
          pixel = colour;
        }
      }
    }
  };
  // Stops before the two-character terminator.
  while (i < data.size() - 2) {
    const char c = data[i++];
    if (c == '#') {
      colour = read_number(data, i);
      // A ';' after the number makes this a register definition whose colour space must be 2, RGB
      // in percent; a bare number selects the colour and starts a pass.
      if (data[i] == ';') {
        EXPECT_EQ(data[i + 1], '2');
        i += 2;
        for (int& component : out.registers[std::size_t(colour)]) component = read_number(data, ++i);
      } else {
        ++out.passes;
      }
    } else if (c == '!') {
      // '!' gives a repeat count for the sixel character that follows it.
      const int count = read_number(data, i);
      put(data[i++], count);
    } else if (c == '$') {
      // '$' goes back to column 0 of the same band, so another colour can draw over it.
      x = 0;
    } else if (c == '-') {
      // '-' goes to column 0 of the next band, six rows down.
      x = 0;
      top += 6;
    } else {
      // Anything else must be a sixel character from '?' to '~'.
      EXPECT_TRUE(c >= '?' && c <= '~') << int(c);
      put(c, 1);
    }
  }
  return out;
}

std::array<Rgb6, 16> test_palette() {
  std::array<Rgb6, 16> palette{};
  // Each index gets a distinct colour within Rgb6's 0 to 63 range; index 15, for example, is
  // 60,48,42.
  for (int i = 0; i < 16; ++i) palette[std::size_t(i)] = {std::uint8_t(i * 4), std::uint8_t(63 - i), 42};
  return palette;
}

// Unset pixels are left as they are, so every pixel must be drawn by the
// pass of its own colour, including colour 0.
void expect_round_trip(const std::vector<std::uint8_t>& picture, int width, int height) {
  const Decoded decoded = decode(platform::encode_sixel(picture, width, height, test_palette()));
  ASSERT_EQ(decoded.width, width);
  ASSERT_EQ(decoded.height, height);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    ASSERT_EQ(decoded.pixels[i], picture[i]) << "pixel " << i % std::size_t(width) << "," << i / std::size_t(width);
  }
}

TEST(Sixel, PictureComesBackPixelForPixel) {
  const int width = 37, height = 17;  // the last band only partly filled
  std::vector<std::uint8_t> picture(std::size_t(width * height));
  // Left of column 20, every third row is colour 15 on colour 0, which makes long runs; to the
  // right, (x*7+y*3)%16 changes at every pixel and reaches all 16 values because 7 is odd.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Long runs, single pixels and all 16 colours.
      picture[std::size_t(y * width + x)] = std::uint8_t(x < 20 ? (y % 3 == 0 ? 15 : 0) : (x * 7 + y * 3) % 16);
    }
  }
  expect_round_trip(picture, width, height);
}

TEST(Sixel, ChartSizedPictureWithTraceAndGrid) {
  const int width = 640, height = 480;
  std::vector<std::uint8_t> picture(std::size_t(width * height), 0);
  // Grid dots every 100 columns and every 40 rows above row 400.
  for (int x = 0; x < width; x += 100) {
    for (int y = 0; y < 400; y += 40) picture[std::size_t(y * width + x)] = 15;
  }
  // A sawtooth trace through rows 200 to 249 that starts over every 50 columns.
  for (int x = 0; x < width; ++x) picture[std::size_t((200 + x % 50) * width + x)] = 10;
  // The time axis along row 400, starting at column 1.
  for (int x = 1; x < width; ++x) picture[std::size_t(400 * width + x)] = 2;
  const std::string data = platform::encode_sixel(picture, width, height, test_palette());
  expect_round_trip(picture, width, height);
  // Mostly black: runs keep a frame small enough to send many times a second.
  EXPECT_LT(data.size(), 20'000u);
}

// Parts of the picture: each drawn over its own columns of its band, and
// nothing else.
TEST(Sixel, PartsDrawOnlyTheirColumnsOfTheirBands) {
  const int width = 40, height = 29;  // the last band is cut to five rows
  std::vector<std::uint8_t> picture(std::size_t(width * height));
  // i*5%16 gives neighbouring pixels different colours and uses all 16, since 5 is odd.
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = std::uint8_t(i * 5 % 16);
  using platform::PixelRect;
  // Every part starts on a band boundary and covers whole bands, including the five-row last band
  // at row 24.
  const std::vector<std::vector<PixelRect>> cases = {
      {{0, 0, width, 6}},
      {{17, 6, 3, 6}},
      {{1, 6, 1, 6}, {30, 12, 10, 6}, {0, 24, 40, 5}},
      {{39, 24, 1, 5}},
      {{0, 0, 5, 6}, {4, 6, 1, 6}},
  };
  for (const auto& parts : cases) {
    const Decoded decoded = decode(platform::encode_sixel(picture, width, height, test_palette(), parts));
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        bool inside = false;
        for (const PixelRect& part : parts) {
          inside = inside || (x >= part.x && x < part.x + part.width && y >= part.y && y < part.y + part.height);
        }
        const std::size_t i = std::size_t(y * width + x);
        // Any pixel outside every part must stay undrawn.
        ASSERT_EQ(decoded.pixels[i], inside ? picture[i] : -1)
            << parts.size() << " parts from " << parts[0].x << "," << parts[0].y << ": pixel " << x << "," << y;
      }
    }
  }
}

TEST(Sixel, PaletteIsGivenInPercent) {
  const std::vector<std::uint8_t> picture(6, 0);
  std::array<Rgb6, 16> palette{};
  palette[3] = {63, 35, 0};
  palette[7] = {42, 42, 42};
  const Decoded decoded = decode(platform::encode_sixel(picture, 6, 1, palette));
  // Each 0 to 63 component is scaled to percent and rounded: 63 gives 100, 35 gives 55.6 and is
  // sent as 56, and 42 gives 66.7 and is sent as 67.
  EXPECT_EQ(decoded.registers[3], (std::array<int, 3>{100, 56, 0}));
  EXPECT_EQ(decoded.registers[7], (std::array<int, 3>{67, 67, 67}));
  EXPECT_EQ(decoded.passes, 1);  // only colours in use get a pass
}

TEST(Sixel, DeviceAttributesTellWhetherSixelIsThere) {
  struct Case {
    std::string_view reply;
    bool sixel;
  };
  // A reply counts as announcing sixel only when 4 is a whole parameter and the reply ends with
  // its final 'c'; a 14, a reply cut short and an empty reply don't count, and bytes before the
  // escape are skipped.
  const Case cases[] = {
      {"\x1b[?62;4;22c", true},     {"\x1b[?63;1;2;4;6;9;15;22c", true}, {"\x1b[?64;4c", true},
      {"\x1b[?1;2c", false},        {"\x1b[?62;14;22c", false},          {"\x1b[?6c", false},
      {"", false},                  {"\x1b[?62;4", false},               {"x\x1b[?65;1;4c", true},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::attributes_announce_sixel(c.reply), c.sixel) << c.reply.substr(1);
}

}  // namespace
