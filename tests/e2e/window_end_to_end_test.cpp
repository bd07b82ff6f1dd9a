/*
 * Drives the built chart recorder in a virtual X display, from its configuration menu to a live
 * chart, by keys sent to its window, and checks each stage from screenshots. The helpers read
 * those screenshots. shows_text compares 8x16 cells of a 640x400 text-mode picture against the
 * console font, while pixels_on_row and plot_columns_with count colours in a 640x480 chart
 * picture. Each key is pressed only after take_until has seen the screen that should take it.
 * Closing the window must end the program with status 1 and leave the records file written.
 */
#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <set>
#include <string>

#include "platform/picture/psf_font.h"
#include "tests/desktop.h"
#include "tests/png_file.h"
#include "tests/program_screenshots.h"
#include "tests/temp_dir.h"

// Runs once the chart recorder is built.
#ifdef CHARTREC_BINARY

namespace {

using namespace std::chrono_literals;

constexpr std::array<int, 3> light_grey{170, 170, 170};
constexpr std::array<int, 3> black{0, 0, 0};
constexpr std::array<int, 3> green{0, 170, 0};
constexpr std::array<int, 3> light_green{85, 255, 85};

// Whether a text-mode picture shows the text at the row and column, pixel
// for pixel in the console font.
bool shows_text(const Png& png, const console::GlyphSource& glyphs, int row, int column, const std::string& text) {
  // Any other size cannot be the 80-column, 25-row text screen of 8x16 cells, so it fails at once
  // instead of reading outside the picture.
  if (png.width != 640 || png.height != 400) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const console::Glyph& glyph = glyphs.glyph(static_cast<std::uint8_t>(text[i]));
    // Rows and columns count from 1; for example, column 22 with i = 0 gives left = 21 * 8 = 168.
    const int left = (column - 1 + static_cast<int>(i)) * 8;
    for (int line = 0; line < 16; ++line) {
      for (int bit = 0; bit < 8; ++bit) {
        // Bit 7 of each glyph row byte is the leftmost pixel, so bit 0 of the loop tests mask
        // 0x80.
        const bool lit = (glyph[static_cast<std::size_t>(line)] & (0x80 >> bit)) != 0;
        // Every pixel must be exactly light grey or black, so text in any other colour does not
        // match.
        if (png.at(left + bit, (row - 1) * 16 + line) != (lit ? light_grey : black)) return false;
      }
    }
  }
  return true;
}

int pixels_on_row(const Png& png, int y, const std::array<int, 3>& colour) {
  int count = 0;
  // Each matching pixel adds the comparison's true, that is 1, to the count.
  for (int x = 0; x < png.width; ++x) count += png.at(x, y) == colour;
  return count;
}

// Columns of the plot area (above the time axis) that hold the colour.
int plot_columns_with(const Png& png, const std::array<int, 3>& colour) {
  std::set<int> columns;
  // Rows from 400 down, the time axis and below, are left out, as is column 0. Distinct columns
  // are counted, so a vertical line counts only once.
  for (int y = 0; y < 400; ++y) {
    for (int x = 1; x < png.width; ++x) {
      if (png.at(x, y) == colour) columns.insert(x);
    }
  }
  return static_cast<int>(columns.size());
}

bool shows_chart_with_trace(const Png& png) {
  // Both the axis and at least five columns of trace must show in the same screenshot for
  // take_until to stop on it.
  return png.width == 640 && png.height == 480 && pixels_on_row(png, 400, green) >= 500 &&
         plot_columns_with(png, light_green) >= 5;
}

TEST(WindowEndToEnd, ChartRecorderRunsInAWindowDrivenByKeys) {
  const desktop::VirtualDisplay display;
  // Skips instead of failing where no virtual display started or xdotool is missing.
  if (display.name().empty() || !desktop::program_on_path("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  const platform::PsfGlyphSource glyphs = platform::load_pc_glyphs();
  TempDir folder;
  // The program runs in the temporary folder, so its screenshots and rec.dat land there and are
  // removed with it.
  desktop::ChildProcess program({CHARTREC_BINARY, "--display=window", "--sim=ch0=sine:3:0.5"},
                                {display.environment()}, folder.path(""));
  ASSERT_TRUE(program.started());
  const auto window = display.wait_for_window("chartrec", 20s);
  ASSERT_TRUE(window) << "no window";
  ProgramScreenshots screenshots(display, *window, folder.path(""));

  const auto menu = screenshots.take_until(
      [&](const Png& png) { return shows_text(png, glyphs, 6, 22, "627 CONFIGURATION MENU"); }, 20s);
  // The status cell at row 12, column 47 reads OFF before any key is pressed.
  ASSERT_TRUE(menu && shows_text(*menu, glyphs, 12, 47, "OFF")) << "no menu";
  // The screenshot is named after the program and two groups of digits, with an optional numeric
  // suffix.
  EXPECT_TRUE(std::regex_match(screenshots.last_file(), std::regex(R"(chartrec-\d{8}-\d{6}(-\d+)?\.png)")))
      << screenshots.last_file();

  ASSERT_TRUE(display.press_keys(*window, {"1"}));
  const auto toggled = screenshots.take_until(
      [&](const Png& png) { return shows_text(png, glyphs, 12, 47, "ON "); }, 10s);
  ASSERT_TRUE(toggled && shows_text(*toggled, glyphs, 12, 47, "ON ")) << "channel 1 not switched on";

  ASSERT_TRUE(display.press_keys(*window, {"Return"}));
  const auto prompt = screenshots.take_until(
      [&](const Png& png) { return shows_text(png, glyphs, 13, 20, "Enter name for disk file,"); }, 20s);
  ASSERT_TRUE(prompt && shows_text(*prompt, glyphs, 13, 20, "Enter name for disk file,")) << "no file prompt";
  ASSERT_TRUE(display.type_text(*window, "rec.dat"));
  ASSERT_TRUE(display.press_keys(*window, {"Return"}));

  const auto chart = screenshots.take_until(shows_chart_with_trace, 30s);
  ASSERT_TRUE(chart);
  EXPECT_GE(pixels_on_row(*chart, 400, green), 500) << "time axis";
  EXPECT_GE(plot_columns_with(*chart, light_green), 5) << "trace";

  // Closing the window ends the program as a break does, every record kept.
  ASSERT_TRUE(display.close_window(*window));
  // Status 1 is the exit status the test requires after the window closes.
  EXPECT_EQ(program.wait(20s), 1);
  const std::string records = folder.read("rec.dat");
  // At least one line must hold a number with two decimals, then two signed numbers with three
  // decimals, each right-aligned after blanks, then a blank and CR LF.
  EXPECT_TRUE(std::regex_search(records, std::regex(R"(^ +\d+\.\d\d +-?\d+\.\d{3} +-?\d+\.\d{3} \r\n)")))
      << records.substr(0, 200);
}

}  // namespace

#endif
