/*
 * Tracks what a display last drew and reports what must be redrawn. update returns nothing when
 * the mode and the screen's version match what it last took. Otherwise, in text mode it hands the
 * cells to ShownCells and turns each changed run into a pixel rectangle. In chart mode it compares
 * the plane with a kept copy in bands, then copies those bands into the copy, so the next
 * comparison starts from what is now shown.
 */
#include "host/picture/shown_screen.h"

#include <algorithm>

#include "host/picture/changed_bands.h"
#include "host/picture/screen_picture.h"

namespace host {

using console::Screen;

namespace {

PixelRect whole_picture(console::ScreenMode mode) { return {0, 0, Screen::chart_width, picture_height(mode)}; }

PixelRect cells_area(const CellRun& run) {
  // A run on row 2, columns 3 to 5, gives x = 2 cell widths, y = one cell height and a width of 3
  // cells.
  return {(run.first_column - 1) * Screen::cell_width, (run.row - 1) * Screen::cell_height,
          (run.last_column - run.first_column + 1) * Screen::cell_width, Screen::cell_height};
}

}  // namespace

ScreenChanges ShownScreen::update(const Screen& screen) {
  const bool fresh = mode_ != screen.mode();
  // An equal version means the screen is unchanged, so nothing is compared.
  if (!fresh && screen.version() == version_) return {};
  if (fresh) {
    // On a mode change, both kept states are dropped, so the new mode starts from nothing.
    cells_.forget();
    plane_.clear();
  }
  mode_ = screen.mode();
  version_ = screen.version();
  ScreenChanges changes = screen.mode() == console::ScreenMode::text ? take_cells(screen) : take_plane(screen);
  // take_cells or take_plane still runs so its kept state matches the screen; only its result is
  // replaced by the whole picture.
  if (fresh) changes = {true, {whole_picture(screen.mode())}};
  return changes;
}

ScreenChanges ShownScreen::take_cells(const Screen& screen) {
  ScreenChanges changes;
  for (const CellRun& run : cells_.update(screen_cells(screen))) changes.areas.push_back(cells_area(run));
  return changes;
}

ScreenChanges ShownScreen::take_plane(const Screen& screen) {
  const std::span<const std::uint8_t> now(screen.pixel_row(0), std::size_t(Screen::chart_width * Screen::chart_height));
  // A palette change recolours pixels even where the indices stay the same, so the whole picture
  // counts as changed.
  if (plane_.empty() || screen.palette() != palette_) {
    plane_.assign(now.begin(), now.end());
    palette_ = screen.palette();
    return {true, {whole_picture(screen.mode())}};
  }
  ScreenChanges changes;
  changes.areas = changed_bands(plane_, now, Screen::chart_width, band_height_);
  for (const PixelRect& band : changes.areas) {
    for (int y = band.y; y < band.y + band.height; ++y) {
      const auto start = std::ptrdiff_t(y * Screen::chart_width + band.x);
      // Only the changed bands are copied. Outside them, plane_ already equals the screen, because
      // the comparison found no difference there.
      std::copy_n(now.begin() + start, band.width, plane_.begin() + start);
    }
  }
  return changes;
}

}  // namespace host
