/*
 * End-to-end tests that run the chart viewer binary in two displays, compiled only when
 * CHARTVIEW_BINARY is defined. Each test writes the same sine data into a temporary folder. The
 * window test first exports a PNG as the reference, then compares window screenshots with it
 * before and after the zoom key. The terminal test counts sixel picture starts in the output to
 * see a redraw, and checks that the terminal is restored after the last picture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/desktop.h"
#include "tests/png_file.h"
#include "tests/program_screenshots.h"
#include "tests/sixel_terminal.h"
#include "tests/temp_dir.h"

#ifdef CHARTVIEW_BINARY

namespace {

using namespace std::chrono_literals;

// Two minutes of a sine, 0.1 s apart.
std::string sine_records() {
  std::string text;
  char line[64];
  for (int i = 0; i < 1200; ++i) {
    // Each CR LF line holds a time in 0.1 s steps and 2000·sin(0.05·i); for example, i = 10 gives
    // 1.00 and about 958.851.
    std::snprintf(line, sizeof line, "%8.2f %9.3f \r\n", i * 0.1, 2000.0 * std::sin(i * 0.05));
    text += line;
  }
  return text;
}

// The window shows the view exactly as the picture export draws it; + zooms
// in, and E ends the program.
TEST(ChartviewDisplays, RunsInAWindow) {
  const desktop::VirtualDisplay display;
  // Skips rather than fails when there is no virtual display or no xdotool.
  if (display.name().empty() || !desktop::program_on_path("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  TempDir folder;
  folder.write("sine.txt", sine_records());
  // The export runs first, so its pixels are the exact reference the window must show.
  desktop::ChildProcess exporter({CHARTVIEW_BINARY, "sine.txt", "--png=export.png"}, {}, folder.path(""));
  ASSERT_EQ(exporter.wait(20s), 0);
  const auto exported = read_png(folder.path("export.png"));
  ASSERT_TRUE(exported);

  desktop::ChildProcess program({CHARTVIEW_BINARY, "sine.txt", "--display=window"}, {display.environment()},
                                folder.path(""));
  ASSERT_TRUE(program.started());
  const auto window = display.wait_for_window("chartview", 20s);
  ASSERT_TRUE(window) << "no window";
  ProgramScreenshots screenshots(display, *window, folder.path(""));
  const auto first = screenshots.take_until([&](const Png& png) { return png.rgb == exported->rgb; }, 20s);
  ASSERT_TRUE(first && first->rgb == exported->rgb) << "the window does not show the exported view";

  ASSERT_TRUE(display.press_keys(*window, {"plus"}));
  // Any pixel change after the key counts as a zoom.
  const auto zoomed = screenshots.take_until([&](const Png& png) { return png.rgb != exported->rgb; }, 10s);
  ASSERT_TRUE(zoomed && zoomed->rgb != exported->rgb) << "+ did not zoom";
  ASSERT_TRUE(display.press_keys(*window, {"e"}));
  EXPECT_EQ(program.wait(20s), 0);
}

std::size_t count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  // Searching again from at + 1 also counts overlapping matches, so count("aaa", "aa") is 2.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// In a terminal that draws sixel pictures: the chart at once, again after a
// key, and the terminal given back after E.
TEST(ChartviewDisplays, RunsInASixelTerminal) {
  TempDir folder;
  folder.write("sine.txt", sine_records());
  SixelTerminal terminal({CHARTVIEW_BINARY, folder.path("sine.txt"), "--display=terminal"});
  ASSERT_TRUE(terminal.started());
  const std::string_view picture_start = "\x1bP0;1;0q\"1;1;640;480";
  ASSERT_TRUE(terminal.read_until(picture_start));
  // Draining output for 300 ms puts the startup pictures into before, so only a later redraw
  // raises the count.
  terminal.read_for(300ms);
  const std::size_t before = count(terminal.output, picture_start);
  terminal.type("+");
  terminal.read_for(500ms);
  EXPECT_GT(count(terminal.output, picture_start), before);
  EXPECT_EQ(terminal.exit_status_after("e"), 0);
  const auto restored = terminal.output.rfind("\x1b[?1049l");
  ASSERT_NE(restored, std::string::npos);
  // The restore must come after the last picture, so nothing is drawn on the returned terminal.
  EXPECT_GT(restored, terminal.output.rfind(picture_start));
}

}  // namespace

#endif
