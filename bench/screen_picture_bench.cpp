// The window's work for a frame: the screen model painted into a picture,
// whole or only where it changed.
#include <benchmark/benchmark.h>

#include "console/screen.h"
#include "platform/picture/screen_picture.h"
#include "platform/picture/screen_changes.h"

namespace {

// Glyphs with lit and dark pixels on every row, as real text has.
class StripedGlyphs : public console::GlyphSource {
 public:
  StripedGlyphs() {
    for (int c = 0; c < 256; ++c) glyphs_[c].fill(static_cast<std::uint8_t>(c));
  }
  const console::Glyph& glyph(std::uint8_t character) const override { return glyphs_[character]; }

 private:
  std::array<console::Glyph, 256> glyphs_{};
};

void fill_text(console::Screen& screen) {
  for (int row = 1; row <= screen.rows(); ++row) {
    screen.move_cursor(row, 1);
    for (int column = 1; column <= console::Screen::columns; ++column) {
      screen.put_character(static_cast<std::uint8_t>('0' + (row + column) % 64));
    }
  }
}

// The whole picture of a full screen, in text mode (0) or chart mode (1).
void RenderScreen(benchmark::State& state) {
  StripedGlyphs glyphs;
  console::Screen screen(glyphs);
  if (state.range(0) == 1) screen.set_mode(console::ScreenMode::chart);
  fill_text(screen);
  platform::Picture picture;
  for (auto _ : state) {
    platform::render_screen(screen, glyphs, picture);
    benchmark::DoNotOptimize(picture.row(0));
  }
}
BENCHMARK(RenderScreen)->ArgName("chart_mode")->Arg(0)->Arg(1);

// The window's work for one scan of a chart, a column and a line of text
// changed: the changes found and painted into the kept picture.
void PaintChartScanChanges(benchmark::State& state) {
  StripedGlyphs glyphs;
  console::Screen screen(glyphs);
  screen.set_mode(console::ScreenMode::chart);
  platform::Picture picture;
  platform::render_screen(screen, glyphs, picture);
  screen.damage().clear();
  int column = 0;
  for (auto _ : state) {
    screen.draw_line(column, 0, column, 399, static_cast<std::uint8_t>(1 + column % 14));
    screen.move_cursor(29, 10);
    screen.put_character(static_cast<std::uint8_t>('0' + column % 10));
    const platform::ScreenChanges changes =
        platform::take_changes(screen.damage(), console::ScreenMode::chart, console::Screen::cell_height);
    for (const platform::PixelRect& area : changes.areas) platform::render_area(screen, glyphs, picture, area);
    benchmark::DoNotOptimize(picture.row(0));
    column = (column + 1) % console::Screen::chart_width;
  }
}
BENCHMARK(PaintChartScanChanges);

}  // namespace
