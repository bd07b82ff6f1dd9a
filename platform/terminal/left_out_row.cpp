/*
 * Chooses which screen row a terminal one row short of the screen leaves out. The earlier choice
 * is kept while it stays blank and the cursor is not on it; otherwise the blank rows are searched
 * from the bottom up.
 */
#include "platform/terminal/left_out_row.h"

namespace platform {
namespace {

using console::Screen;

bool may_leave_out(const Screen& screen, int row) {
  // The cursor's row is never left out, whatever it holds; in every other row, spaces and zero
  // characters both count as blank.
  if (row == screen.raw_cursor_row()) return false;
  for (int column = 1; column <= Screen::columns; ++column) {
    const std::uint8_t character = screen.cell(row, column).character;
    if (character != ' ' && character != 0) return false;
  }
  return true;
}

std::optional<int> lowest_blank_row(const Screen& screen) {
  for (int row = screen.rows(); row >= 1; --row) {
    if (may_leave_out(screen, row)) return row;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> LeftOutRow::choose(const Screen& screen, int terminal_rows) {
  if (terminal_rows >= screen.rows()) {
    chosen_.reset();
    return chosen_;
  }
  if (chosen_ && may_leave_out(screen, *chosen_)) return chosen_;
  chosen_ = lowest_blank_row(screen);
  // With no blank row, the bottom row is dropped, or row 1 when the cursor is on the bottom row.
  if (!chosen_) chosen_ = screen.raw_cursor_row() == screen.rows() ? 1 : screen.rows();
  return chosen_;
}

}  // namespace platform
