/*
 * Finds where two pictures of palette indices differ, one band of rows at a time. Each row of a
 * band is first compared whole with memcmp. Only the rows that differ are then scanned from both
 * ends, eight bytes at a time, for their first and last changed column. A band's rectangle spans
 * the widest of those columns over all its rows and always keeps the band's full height.
 */
#include "host/picture/changed_bands.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Rows are compared eight pixels at a time; a chart row mostly changes in
// a column or two.
constexpr int word = sizeof(std::uint64_t);

// memcpy reads eight bytes starting at any offset, with no alignment needed.
std::uint64_t word_at(const std::uint8_t* row, int x) {
  std::uint64_t value;
  std::memcpy(&value, row + x, sizeof value);
  return value;
}

// Of two rows known to differ.
int first_difference(const std::uint8_t* a, const std::uint8_t* b, int width) {
  // The loops assume the rows differ. The word loop stops at the first differing word or when
  // fewer than eight bytes remain, and the byte loop then finds the exact column. For width 20
  // with a change at 13, the word at 8 differs, so x stops at 8 and the byte loop walks to 13.
  int x = 0;
  while (x + word <= width && word_at(a, x) == word_at(b, x)) x += word;
  while (a[x] == b[x]) ++x;
  return x;
}

int last_difference(const std::uint8_t* a, const std::uint8_t* b, int width) {
  // This mirrors the scan from the right. end is one past the last byte still unmatched, so the
  // last differing column is end - 1.
  int end = width;
  while (end >= word && word_at(a, end - word) == word_at(b, end - word)) end -= word;
  while (a[end - 1] == b[end - 1]) --end;
  return end - 1;
}

}  // namespace

std::vector<PixelRect> changed_bands(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                     int width, int band_height) {
  // The height is taken from after's size. before must be at least as long, and width must be
  // nonzero.
  const int height = int(after.size()) / width;
  std::vector<PixelRect> bands;
  for (int top = 0; top < height; top += band_height) {
    // The last band is cut at the bottom: for height 100 and bands of 16, the band at top 96 has 4
    // rows.
    const int rows = std::min(band_height, height - top);
    // left = width and right = -1 mean no change found yet; only a right of 0 or more yields a
    // band.
    int left = width, right = -1;
    for (int y = top; y < top + rows; ++y) {
      const std::uint8_t* old_row = before.data() + std::size_t(y) * std::size_t(width);
      const std::uint8_t* new_row = after.data() + std::size_t(y) * std::size_t(width);
      if (std::memcmp(old_row, new_row, std::size_t(width)) == 0) continue;
      left = std::min(left, first_difference(old_row, new_row, width));
      right = std::max(right, last_difference(old_row, new_row, width));
    }
    if (right >= 0) bands.push_back({left, top, right - left + 1, rows});
  }
  return bands;
}

}  // namespace host
