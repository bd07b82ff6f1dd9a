/*
 * Resets the damage record after a display has shown it, touching only rows that were marked.
 */
#include "console/screen_damage.h"

namespace console {

void ScreenDamage::clear() {
  for (int y = first_row_; y <= last_row_; ++y) rows_[static_cast<std::size_t>(y)] = Span{};
  first_row_ = picture_rows;
  last_row_ = -1;
  whole_ = false;
}

}  // namespace console
