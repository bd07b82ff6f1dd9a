#include "platform/terminal/braille_cell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/model/platform/cell_pixels.h"

namespace {

using platform::BrailleCell;

struct Case {
  std::string what;
  CellPixels pixels;
  BrailleCell expected;
};

// A cell of 8x16 pixels, as in a terminal of 80x30: each dot 4x4 pixels.
const platform::BrailleDots even_dots{{0, 4, 8}, {0, 4, 8, 12, 16}};

TEST(BrailleCell, EachDotStandsForFourByFourPixelsAndTakesTheWinningColour) {
  const std::vector<Case> cases = {
      {"all black", CellPixels{}, {0x00, 0}},
      {"grid dot top left", CellPixels{}.set(0, 0, 15), {0x01, 15}},
      {"block corners of dot 1", CellPixels{}.set(3, 3, 15), {0x01, 15}},
      {"dot 2", CellPixels{}.set(1, 5, 15), {0x02, 15}},
      {"dot 3", CellPixels{}.set(0, 11, 15), {0x04, 15}},
      {"dot 4", CellPixels{}.set(4, 0, 15), {0x08, 15}},
      {"dot 5", CellPixels{}.set(6, 6, 15), {0x10, 15}},
      {"dot 6", CellPixels{}.set(5, 9, 15), {0x20, 15}},
      {"dot 7", CellPixels{}.set(3, 12, 15), {0x40, 15}},
      {"dot 8 bottom right", CellPixels{}.set(7, 15, 15), {0x80, 15}},
      {"a trace wins over a grid dot", CellPixels{}.set(0, 0, 15).set(5, 9, 10), {0x21, 10}},
      // The cursor has more pixels, the trace wins all the same.
      {"a trace wins over the sweep cursor", CellPixels{}.column(6, 1).set(1, 1, 11).set(2, 1, 11),
       {0xB9, 11}},
      {"the axis wins over its white ticks", CellPixels{}.column(0, 2).set(0, 4, 15).set(1, 4, 15), {0x47, 2}},
      {"the cursor wins over a grid dot", CellPixels{}.set(4, 8, 15).column(7, 1), {0xB8, 1}},
      {"between the traces the one with more pixels", CellPixels{}.set(0, 0, 11).set(1, 1, 10).set(2, 2, 10),
       {0x01, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::pack_braille_cell(c.pixels.top_left(), 8, even_dots), c.expected) << c.what;
  }
}

// In a terminal of another size a dot stands for the pixels its edges
// name, however many: here dots of 3 and 5 pixels across, 2 to 6 down.
TEST(BrailleCell, DotsOfUnevenSizesStandForThePixelsBetweenTheirEdges) {
  const platform::BrailleDots uneven{{0, 3, 8}, {0, 2, 4, 10, 16}};
  const std::vector<Case> cases = {
      {"left column's last pixel", CellPixels{}.set(2, 0, 15), {0x01, 15}},
      {"right column's first pixel", CellPixels{}.set(3, 0, 15), {0x08, 15}},
      {"second row's last pixel", CellPixels{}.set(0, 3, 15), {0x02, 15}},
      {"third row's first and last pixels", CellPixels{}.set(0, 4, 15).set(7, 9, 10), {0x24, 10}},
      {"fourth row", CellPixels{}.set(7, 10, 11).set(0, 15, 11), {0xC0, 11}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::pack_braille_cell(c.pixels.top_left(), 8, uneven), c.expected) << c.what;
}

TEST(BrailleCell, ReadsTheCellOutOfAWiderPlane) {
  // Two cells side by side: the second one's pixels are left alone.
  std::array<std::uint8_t, 16 * 16> plane{};
  plane[std::size_t(15 * 16 + 7)] = 10;  // bottom right of the first cell
  plane[std::size_t(0 * 16 + 8)] = 15;   // top left of the second
  EXPECT_EQ(platform::pack_braille_cell(plane.data(), 16, even_dots), (BrailleCell{0x80, 10}));
  const platform::BrailleDots second{{8, 12, 16}, {0, 4, 8, 12, 16}};
  EXPECT_EQ(platform::pack_braille_cell(plane.data(), 16, second), (BrailleCell{0x01, 15}));
}

TEST(BrailleCell, PatternsStartAtTheBlankBraillePattern) {
  EXPECT_EQ(platform::braille_character(0x00), U'\u2800');
  EXPECT_EQ(platform::braille_character(0x47), U'\u2847');
  EXPECT_EQ(platform::braille_character(0xFF), U'\u28FF');
}

}  // namespace
