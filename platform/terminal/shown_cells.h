#pragma once

#include <span>
#include <vector>

#include "console/screen.h"

namespace platform {

// A stretch of changed cells in one row; rows and columns count from 1.
struct CellRun {
  int row = 1;
  int first_column = 1;
  int last_column = 1;
  friend bool operator==(const CellRun&, const CellRun&) = default;
};

// The cells last written to the terminal, so that a frame redraws only the
// cells that changed since.
class ShownCells {
 public:
  // The next frame finds every cell changed (after a clear or a resize).
  void forget();
  // The changed runs of `wanted` (whole rows of 80 cells, top row first),
  // which counts as shown afterwards. A different number of rows changes
  // every cell.
  std::vector<CellRun> update(std::span<const console::Cell> wanted);

 private:
  std::vector<console::Cell> shown_;
};

// The cells of the screen model, top row first.
std::vector<console::Cell> screen_cells(const console::Screen& screen);

}  // namespace platform
