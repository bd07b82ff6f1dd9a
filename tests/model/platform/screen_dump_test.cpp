/*
 * Tests the screen dump helpers: screen_text writes every row as a line of 80 UTF-8 code points,
 * screen_image and write_screen_dump render the text or chart screen to RGB and PNG, and
 * colour_level turns 6-bit palette components into 8-bit levels. PNG writing is checked by reading
 * the file back pixel for pixel, for pictures with few and many colours, written both to a file
 * and to memory, and by the errors thrown for a directory that does not exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/picture/screen_dump.h"
#include "tests/fakes.h"
#include "tests/png_file.h"
#include "tests/temp_dir.h"

namespace {

using console::Screen;

// Splits a dump's text at its line feeds; the text must end with one.
std::vector<std::string> dump_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each line feed ends a line; start then moves past it, so it reaches text.size() only if the
  // text ends with a line feed.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last line feed";
  return lines;
}

std::size_t code_points(const std::string& utf8) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts code points.
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void print_at(Screen& screen, int row, int column, const std::string& text) {
  screen.move_cursor(row, column);
  // Casting each byte to uint8_t keeps codes above 0x7F positive.
  for (char c : text) screen.put_character(static_cast<std::uint8_t>(c));
}

TEST(ScreenDump, ColourLevelsRoundSixBitComponents) {
  // The pairs are the component scaled by 255 / 63 and rounded to the nearest level: 35 gives
  // 141.67, so 142, and 62 gives 250.95, so 251.
  const std::pair<int, int> levels[] = {{0, 0}, {1, 4}, {21, 85}, {35, 142}, {42, 170}, {62, 251}, {63, 255}};
  for (auto [component, level] : levels) {
    EXPECT_EQ(platform::colour_level(static_cast<std::uint8_t>(component)), level) << component;
  }
}

TEST(ScreenDump, TextHoldsEveryRowAtFullWidthInUtf8) {
  fakes::FakeGlyphs glyphs;
  Screen screen(glyphs);
  print_at(screen, 1, 1, "Hello");
  print_at(screen, 2, 79, "\xC9\xCD");      // double-line corner and bar in the last columns
  print_at(screen, 25, 1, "bottom \xE6V");  // micro sign
  const std::vector<std::string> lines = dump_lines(platform::screen_text(screen));
  // Text mode has 25 rows.
  ASSERT_EQ(lines.size(), 25u);
  for (const std::string& line : lines) EXPECT_EQ(code_points(line), 80u) << line;
  EXPECT_EQ(lines[0], "Hello" + std::string(75, ' '));
  EXPECT_EQ(lines[1], std::string(78, ' ') + "\u2554\u2550");
  EXPECT_EQ(lines[2], std::string(80, ' '));
  // "bottom " plus the micro sign and V is 9 code points; 71 spaces make it up to 80.
  EXPECT_EQ(lines[24], "bottom \u00B5V" + std::string(71, ' '));
}

TEST(ScreenDump, ChartModeTextHasThirtyRows) {
  fakes::FakeGlyphs glyphs;
  Screen screen(glyphs);
  screen.set_mode(console::ScreenMode::chart);
  print_at(screen, 30, 1, "x");
  const std::vector<std::string> lines = dump_lines(platform::screen_text(screen));
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[29], "x" + std::string(79, ' '));
}

TEST(ScreenDump, TextModePictureDrawsCellsWithTheGlyphs) {
  fakes::FakeGlyphs glyphs;  // even glyph rows hold the character code
  Screen screen(glyphs);
  // Row 2, column 3 starts at pixel (16, 16) with 8x16 cells.
  print_at(screen, 2, 3, "\x81");  // 1000 0001: the cell's leftmost and rightmost pixels lit
  const platform::RgbImage image = platform::screen_image(screen, glyphs);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  auto pixel = [&](int x, int y) {
    // Pixels are stored row-major with three bytes each, so (x, y) begins at (y * 640 + x) * 3.
    const std::size_t i = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
    return std::array<int, 3>{image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
  };
  const std::array<int, 3> grey{170, 170, 170}, black{0, 0, 0};
  EXPECT_EQ(pixel(16, 16), grey);
  EXPECT_EQ(pixel(17, 16), black);
  EXPECT_EQ(pixel(23, 16), grey);
  EXPECT_EQ(pixel(17, 17), grey);  // odd rows: the complement
  EXPECT_EQ(pixel(16, 17), black);
}

TEST(ScreenDump, WritesTextAndPngFiles) {
  TempDir dir;
  fakes::FakeGlyphs glyphs;
  Screen screen(glyphs);
  print_at(screen, 1, 1, "A");
  platform::write_screen_dump(screen, glyphs, dir.path("menu"));
  EXPECT_EQ(dir.read("menu.txt"), platform::screen_text(screen));
  const Png png = read_png(dir.path("menu.png")).value();
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 400);
  // The fake glyph's row 0 is the code 0x41, so pixel 1 is lit and pixel 0 is dark.
  EXPECT_EQ(png.at(1, 0), (std::array<int, 3>{170, 170, 170}));  // 'A' is 0100 0001 on row 0
  EXPECT_EQ(png.at(0, 0), (std::array<int, 3>{0, 0, 0}));
}

TEST(ScreenDump, ChartModePngShowsThePaletteColours) {
  TempDir dir;
  fakes::FakeGlyphs glyphs;
  Screen screen(glyphs);
  screen.set_mode(console::ScreenMode::chart);
  screen.set_pixel(0, 0, 12);
  screen.set_pixel(639, 479, 3);
  screen.set_pixel(320, 240, 15);
  screen.set_palette_entry(3, console::Rgb6{63, 35, 0});
  platform::write_screen_dump(screen, glyphs, dir.path("chart"));
  const Png png = read_png(dir.path("chart.png")).value();
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  // Pixel (0, 0) uses palette index 12 and (320, 240) index 15, both unchanged; index 3 was set to
  // {63, 35, 0}, which scales to 255, 142, 0.
  EXPECT_EQ(png.at(0, 0), (std::array<int, 3>{255, 85, 85}));
  EXPECT_EQ(png.at(639, 479), (std::array<int, 3>{255, 142, 0}));
  EXPECT_EQ(png.at(320, 240), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(png.at(1, 0), (std::array<int, 3>{0, 0, 0}));
}

// A picture of few colours is kept as a palette and one of many as its
// triples; either reads back pixel for pixel, from memory as from a file.
TEST(ScreenDump, PicturesOfFewAndManyColoursReadBackExactly) {
  // The counts fall on both sides of 256; with 4096 pixels and a step of 7, each count up to 4096
  // is fully used.
  for (const int colours : {1, 16, 256, 257, 4096}) {
    platform::RgbImage image{64, 64, {}};
    for (int i = 0; i < image.width * image.height; ++i) {
      const int colour = (i * 7) % colours;
      // Each pixel stores the colour's low byte, its high byte and 255 minus the low byte.
      image.rgb.insert(image.rgb.end(), {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(255 - colour % 256)});
    }
    TempDir dir;
    platform::write_png(image, dir.path("file.png"));
    // The bytes from png_bytes are written out, so the same reader checks the in-memory result.
    dir.write("memory.png", platform::png_bytes(image));
    for (const char* name : {"file.png", "memory.png"}) {
      const Png png = read_png(dir.path(name)).value();
      ASSERT_EQ(png.width, 64);
      ASSERT_EQ(png.height, 64);
      EXPECT_EQ(png.rgb, image.rgb) << colours << " colours, " << name;
    }
  }
}

TEST(ScreenDump, UnwritablePlaceIsReported) {
  fakes::FakeGlyphs glyphs;
  Screen screen(glyphs);
  // Both writers report the failure to open the path by throwing std::runtime_error.
  EXPECT_THROW(platform::write_screen_dump(screen, glyphs, "/nonexistent/dir/dump"), std::runtime_error);
  EXPECT_THROW(platform::write_png(platform::screen_image(screen, glyphs), "/nonexistent/dir/dump.png"), std::runtime_error);
}

}  // namespace
