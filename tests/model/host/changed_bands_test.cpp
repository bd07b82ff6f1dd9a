/*
 * Tests host::changed_bands. It cuts the buffers into bands of `band` rows and gives, for each
 * band with a difference, a rectangle spanning that band's full height and its changed columns
 * only. Bands without changes are left out. For example, changes at (3, 2) and (3, 6) fall into
 * the bands starting at rows 0 and 4, which gives two one-column rectangles four rows high.
 */
#include "host/picture/changed_bands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using host::PixelRect;

TEST(ChangedBands, EachBandSpansItsOwnChangedColumns) {
  constexpr int width = 16, height = 9, band = 4;  // the last band is cut to one row
  struct Change {
    int x, y;
  };
  struct Case {
    std::vector<Change> changes;
    std::vector<PixelRect> bands;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{{0, 0}}, {{0, 0, 1, 4}}},
      {{{15, 8}}, {{15, 8, 1, 1}}},
      {{{3, 2}, {3, 6}}, {{3, 0, 1, 4}, {3, 4, 1, 4}}},  // a column, as the sweep draws it
      {{{12, 1}, {2, 3}, {7, 7}}, {{2, 0, 11, 4}, {7, 4, 1, 4}}},
      {{{0, 5}, {15, 5}, {9, 8}}, {{0, 4, 16, 4}, {9, 8, 1, 1}}},
  };
  std::vector<std::uint8_t> before(std::size_t(width * height));
  // Values 0 to 6, so XOR with 8 always makes a distinct, changed value.
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = std::uint8_t(i % 7);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> after = before;
    for (const Change& change : c.changes) after[std::size_t(change.y * width + change.x)] ^= 8;
    EXPECT_EQ(host::changed_bands(before, after, width, band), c.bands) << c.changes.size() << " changes";
  }
}

}  // namespace
