/*
 * Checks that pack_block_cell turns one 8x16-pixel text cell into an upper and a lower half, each
 * lit or dark, that share one colour. It also checks that block_character maps the result to a
 * blank, upper-half, lower-half or full block glyph. Each case builds its pixels with CellPixels,
 * packs them with a row stride of 8, and checks both the packed cell and its character.
 */
#include "platform/terminal/block_cell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/model/platform/cell_pixels.h"

namespace {

using platform::BlockCell;

struct Case {
  std::string what;
  CellPixels pixels;
  BlockCell expected;
  char32_t character;
};

TEST(BlockCell, EachHalfStandsForEightByEightPixelsAndTakesTheWinningColour) {
  // Row edges 0, 8 and 16 split the cell into rows 0 to 7 and rows 8 to 15, while column edges 0
  // and 8 take the full width.
  const platform::BlockDots even_halves{{0, 8}, {0, 8, 16}};
  const std::vector<Case> cases = {
      {"all black", CellPixels{}, {false, false, 0}, U' '},
      {"grid dot top left", CellPixels{}.set(0, 0, 15), {true, false, 15}, U'\u2580'},
      {"last row of the upper half", CellPixels{}.set(7, 7, 10), {true, false, 10}, U'\u2580'},
      {"first row of the lower half", CellPixels{}.set(0, 8, 10), {false, true, 10}, U'\u2584'},
      {"bottom right", CellPixels{}.set(7, 15, 15), {false, true, 15}, U'\u2584'},
      {"both halves", CellPixels{}.set(3, 7, 11).set(4, 8, 11), {true, true, 11}, U'\u2588'},
      {"a trace wins over a grid dot", CellPixels{}.set(0, 0, 15).set(5, 12, 10), {true, true, 10}, U'\u2588'},
      // The cursor has more pixels, the trace wins all the same.
      {"a trace wins over the sweep cursor", CellPixels{}.column(6, 1).set(1, 1, 11), {true, true, 11}, U'\u2588'},
      {"the axis wins over its white ticks", CellPixels{}.column(0, 2).set(1, 4, 15).set(2, 4, 15), {true, true, 2},
       U'\u2588'},
      {"between the traces the one with more pixels", CellPixels{}.set(0, 9, 11).set(1, 10, 10).set(2, 11, 10),
       {false, true, 10}, U'\u2584'},
  };
  for (const Case& c : cases) {
    // There is one colour per cell. When a white grid dot lights the upper half and a trace lights
    // the lower, both halves take the trace's colour.
    const BlockCell packed = platform::pack_block_cell(c.pixels.top_left(), 8, even_halves);
    EXPECT_EQ(packed, c.expected) << c.what;
    EXPECT_EQ(platform::block_character(packed), c.character) << c.what;
  }
}

// In a terminal of another size the halves stand for the pixel rows their
// edges name.
TEST(BlockCell, HalvesOfUnevenSizesStandForThePixelsBetweenTheirEdges) {
  // Edge 5 moves the split, so row 4 still lights the upper half and row 5 already lights the
  // lower.
  const platform::BlockDots uneven{{0, 8}, {0, 5, 16}};
  EXPECT_EQ(platform::pack_block_cell(CellPixels{}.set(7, 4, 15).top_left(), 8, uneven), (BlockCell{true, false, 15}));
  EXPECT_EQ(platform::pack_block_cell(CellPixels{}.set(0, 5, 10).top_left(), 8, uneven), (BlockCell{false, true, 10}));
}

}  // namespace
