#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// The chart's pixels that one cell of a text chart stands for, split into
// the dots the cell is drawn with: dot column i covers the pixel columns
// from x[i] up to, not including, x[i + 1]; dot row j the pixel rows from
// y[j] up to y[j + 1].
template <std::size_t Columns, std::size_t Rows>
struct CellDots {
  std::array<int, Columns + 1> x{};
  std::array<int, Rows + 1> y{};
};

// Calls visit(dot_column, dot_row, pixel) for each pixel of the cell, in a
// plane of palette indices with `row_stride` pixels from one row to the
// next.
template <std::size_t Columns, std::size_t Rows, typename Visit>
void visit_cell_pixels(const std::uint8_t* plane, std::size_t row_stride, const CellDots<Columns, Rows>& dots,
                       Visit visit) {
  for (std::size_t dot_row = 0; dot_row < Rows; ++dot_row) {
    for (int y = dots.y[dot_row]; y < dots.y[dot_row + 1]; ++y) {
      const std::uint8_t* line = plane + std::size_t(y) * row_stride;
      for (std::size_t dot_column = 0; dot_column < Columns; ++dot_column) {
        for (int x = dots.x[dot_column]; x < dots.x[dot_column + 1]; ++x) visit(dot_column, dot_row, line[x]);
      }
    }
  }
}

}  // namespace platform
