/*
 * Keeps a copy of the cells last sent to the terminal and compares each new frame against it.
 * Changed cells are grouped into runs of adjacent columns within one row, and the copy is then
 * replaced by the frame.
 */
#include "platform/terminal/shown_cells.h"

namespace platform {

using console::Cell;
using console::Screen;

void ShownCells::forget() { shown_.clear(); }

std::vector<CellRun> ShownCells::update(std::span<const Cell> wanted) {
  // A size mismatch, including the empty copy left by forget, marks every cell as changed.
  const bool all = shown_.size() != wanted.size();
  std::vector<CellRun> runs;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!all && shown_[i] == wanted[i]) continue;
    const int row = int(i / Screen::columns) + 1;
    const int column = int(i % Screen::columns) + 1;
    // A run grows only by the next column of the same row, so runs never wrap across rows.
    if (!runs.empty() && runs.back().row == row && runs.back().last_column == column - 1) {
      runs.back().last_column = column;
    } else {
      runs.push_back({row, column, column});
    }
  }
  shown_.assign(wanted.begin(), wanted.end());
  return runs;
}

std::vector<Cell> screen_cells(const Screen& screen) {
  std::vector<Cell> cells;
  cells.reserve(std::size_t(screen.rows() * Screen::columns));
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= Screen::columns; ++column) cells.push_back(screen.cell(row, column));
  }
  return cells;
}

}  // namespace platform
