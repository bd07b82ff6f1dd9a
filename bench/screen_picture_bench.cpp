// The window's work for one frame: the screen model painted into a picture
// and compared with the frame before.
#include <benchmark/benchmark.h>

#include "console/screen.h"
#include "host/picture/screen_picture.h"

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
  host::Picture picture;
  for (auto _ : state) {
    host::render_screen(screen, glyphs, picture);
    benchmark::DoNotOptimize(picture.row(0));
  }
}
BENCHMARK(RenderScreen)->ArgName("chart_mode")->Arg(0)->Arg(1);

// One scan of a chart: a column and a line of text changed.
void ChangedBandsOfAChartScan(benchmark::State& state) {
  StripedGlyphs glyphs;
  console::Screen screen(glyphs);
  screen.set_mode(console::ScreenMode::chart);
  host::Picture before;
  host::render_screen(screen, glyphs, before);
  screen.draw_line(300, 0, 300, 399, 1);
  screen.move_cursor(29, 10);
  screen.put_character('7');
  host::Picture after;
  host::render_screen(screen, glyphs, after);
  for (auto _ : state) benchmark::DoNotOptimize(host::changed_bands(before, after));
}
BENCHMARK(ChangedBandsOfAChartScan);

}  // namespace
