#pragma once

#include <vector>

#include "console/screen.h"
#include "console/screen_damage.h"
#include "platform/picture/pixel_rect.h"

namespace platform {

// The parts of the screen's picture (as render_screen paints it) to draw
// afresh. `whole` says that nothing of the earlier picture stands.
struct ScreenChanges {
  bool whole = false;
  std::vector<PixelRect> areas;
};

// Takes the changes that the damage records and clears it: the whole
// picture when the damage says so, else for each band of `band_height`
// pixel rows from the top that holds a change, the band (cut at the
// picture's bottom) over the columns from its first to its last changed
// pixel, top to bottom.
ScreenChanges take_changes(console::ScreenDamage& damage, console::ScreenMode mode, int band_height);

}  // namespace platform
