/*
 * Tests host::changed_area, which compares two pixel buffers of the given width and gives the
 * smallest rectangle holding every differing pixel, or nullopt when none differ.
 */
#include "host/terminal/changed_area.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using host::PixelRect;

TEST(ChangedArea, SpansEveryChangedPixelAndNothingMore) {
  constexpr int width = 16, height = 9;
  struct Change {
    int x, y;
  };
  struct Case {
    std::vector<Change> changes;
    std::optional<PixelRect> area;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{{0, 0}}, PixelRect{0, 0, 1, 1}},
      {{{15, 8}}, PixelRect{15, 8, 1, 1}},
      {{{3, 2}, {3, 6}}, PixelRect{3, 2, 1, 5}},      // a column, as the sweep draws it
      {{{12, 1}, {2, 4}, {7, 7}}, PixelRect{2, 1, 11, 7}},
      {{{0, 5}, {15, 5}}, PixelRect{0, 5, 16, 1}},
  };
  std::vector<std::uint8_t> before(std::size_t(width * height));
  // Values 0 to 6 vary from pixel to pixel; XOR with 8 then always changes a value and never
  // repeats another.
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = std::uint8_t(i % 7);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> after = before;
    // Pixels are laid out row by row, so (x, y) is at index y × width + x.
    for (const Change& change : c.changes) after[std::size_t(change.y * width + change.x)] ^= 8;
    EXPECT_EQ(host::changed_area(before, after, width), c.area) << c.changes.size() << " changes";
  }
}

}  // namespace
