#pragma once

#include <algorithm>
#include <array>

namespace console {

// Where the screen's picture changed since a display last took the changes:
// for each row of pixels, the columns from the first to the last changed
// pixel, or the whole picture. The screen reports every change; the display
// that shows it takes the changes and clears them.
class ScreenDamage {
 public:
  static constexpr int picture_width = 640;
  static constexpr int picture_rows = 480;

  // Changed columns of one pixel row; none while first > last.
  struct Span {
    int first = picture_width;
    int last = -1;
  };

  // Pixels left..right of rows top..bottom changed; all on the picture.
  void add(int left, int right, int top, int bottom) {
    for (int y = top; y <= bottom; ++y) {
      Span& span = rows_[static_cast<std::size_t>(y)];
      span.first = std::min(span.first, left);
      span.last = std::max(span.last, right);
    }
    first_row_ = std::min(first_row_, top);
    last_row_ = std::max(last_row_, bottom);
  }
  void add_whole() { whole_ = true; }

  // Nothing shown yet, or a change of everything since.
  bool whole() const { return whole_; }
  bool empty() const { return !whole_ && first_row_ > last_row_; }
  const Span& row(int y) const { return rows_[static_cast<std::size_t>(y)]; }
  // The pixel rows that may hold changes; none while first > last.
  int first_row() const { return first_row_; }
  int last_row() const { return last_row_; }

  // The display has shown everything up to now.
  void clear();

 private:
  bool whole_ = true;
  std::array<Span, picture_rows> rows_{};
  int first_row_ = picture_rows;
  int last_row_ = -1;
};

}  // namespace console
