#pragma once

#include <optional>

#include "console/screen.h"

namespace platform {

// The row of the text screen that a terminal one row short of it leaves
// out: a blank row that the cursor is not on, the same one for as long as
// it stays so, else the lowest such row (the bottom row where it is one).
// A screen with no blank row is scrolled instead: its top or its bottom
// row is left out, whichever the cursor is not on.
class LeftOutRow {
 public:
  // The row (from 1) to leave out for a terminal of `terminal_rows` rows,
  // none when every row fits.
  std::optional<int> choose(const console::Screen& screen, int terminal_rows);

 private:
  std::optional<int> chosen_;
};

}  // namespace platform
