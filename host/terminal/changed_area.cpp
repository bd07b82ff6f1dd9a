/*
 * Finds the smallest rectangle around the pixels that differ between two palette-index pictures.
 * Equal rows are skipped whole with memcmp. In a differing row, a scan inward from each end finds
 * its first and last changed pixel.
 */
#include "host/terminal/changed_area.h"

#include <algorithm>
#include <cstring>

namespace host {

std::optional<PixelRect> changed_area(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                      int width) {
  const int height = int(after.size()) / width;
  // Left and top start past the far edge and right and bottom at -1, so the first differing row
  // sets all four; bottom stays -1 when no row differs.
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* old_row = before.data() + std::size_t(y) * std::size_t(width);
    const std::uint8_t* new_row = after.data() + std::size_t(y) * std::size_t(width);
    if (std::memcmp(old_row, new_row, std::size_t(width)) == 0) continue;
    int first = 0;
    while (old_row[first] == new_row[first]) ++first;
    int last = width - 1;
    while (old_row[last] == new_row[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom < 0) return std::nullopt;
  // Example: rows 3 to 4 differing in columns 2 to 5 give {2, 3, 4, 2}.
  return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace host
