#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/screen.h"
#include "host/picture/pixel_rect.h"
#include "host/picture/shown_cells.h"

namespace host {

// The parts of the screen's picture (as render_screen paints it) to draw
// afresh. `whole` says that nothing of the earlier picture stands.
struct ScreenChanges {
  bool whole = false;
  std::vector<PixelRect> areas;
};

// What a display last showed of the screen model, kept in the model's own
// terms (cells in the text mode, the plane and palette in the chart mode),
// so that a frame draws only what changed since and an unchanged screen
// costs nothing to check.
class ShownScreen {
 public:
  // band_height: the chart mode's changes are found in bands of this many
  // pixel rows.
  explicit ShownScreen(int band_height) : band_height_(band_height) {}

  // The next update finds the whole picture changed.
  void forget() { mode_.reset(); }
  // What changed since the last update, which counts as shown afterwards:
  // everything the first time, after forget, a mode change or a palette
  // change; nothing when the screen is as it was.
  ScreenChanges update(const console::Screen& screen);

 private:
  ScreenChanges take_cells(const console::Screen& screen);
  ScreenChanges take_plane(const console::Screen& screen);

  int band_height_;
  std::optional<console::ScreenMode> mode_;
  std::uint64_t version_ = 0;
  ShownCells cells_;
  std::vector<std::uint8_t> plane_;
  std::array<console::Rgb6, 16> palette_{};
};

}  // namespace host
