/*
 * Turns the screen's damage record into the pixel rectangles to repaint. take_changes reads the
 * damage and then clears it, so each change is handed out once. A whole-screen change gives one
 * rectangle over the picture, and any other change goes through changed_bands, which groups rows
 * into fixed-height bands.
 */
#include "platform/picture/screen_changes.h"

#include <algorithm>

#include "platform/picture/screen_picture.h"

namespace platform {

namespace {

// Bands start at multiples of band_height counted from row 0. With first_row 21 and band_height
// 16, the first band's top is 16. last_row is cut to the picture so no band starts below it. Each
// band spans the widest column range of its rows. right stays -1 unless some row reports a last
// column of 0 or more, and such a band gives no rectangle. Example: left 8 and right 23 give width
// 16. The last band's rows are cut at the bottom: with height 400 and band_height 48, the band at
// 384 has 16 rows.
std::vector<PixelRect> changed_bands(const console::ScreenDamage& damage, int height, int band_height) {
  std::vector<PixelRect> bands;
  const int last_row = std::min(damage.last_row(), height - 1);
  for (int top = damage.first_row() / band_height * band_height; top <= last_row; top += band_height) {
    const int rows = std::min(band_height, height - top);
    int left = Picture::width, right = -1;
    for (int y = top; y < top + rows; ++y) {
      left = std::min(left, damage.row(y).first);
      right = std::max(right, damage.row(y).last);
    }
    if (right >= 0) bands.push_back({left, top, right - left + 1, rows});
  }
  return bands;
}

}  // namespace

// The height comes from the mode, so a whole change covers 640x400 in text and the chart height
// otherwise. Empty damage leaves both whole and areas unset. The damage is cleared in every case,
// so the next call sees only later changes.
ScreenChanges take_changes(console::ScreenDamage& damage, console::ScreenMode mode, int band_height) {
  const int height = picture_height(mode);
  ScreenChanges changes;
  if (damage.whole()) {
    changes = {true, {{0, 0, Picture::width, height}}};
  } else if (!damage.empty()) {
    changes.areas = changed_bands(damage, height, band_height);
  }
  damage.clear();
  return changes;
}

}  // namespace platform
