#include "platform/window/window_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::PixelRect;

TEST(WindowGeometry, WholeScaleIsTheLargestThatFits) {
  struct Case {
    int area_width, area_height, expected;
  };
  const Case cases[] = {
      {1920, 1032, 2},  // a full-HD desktop: 1280x960
      {2560, 1392, 2},
      {3840, 2112, 4},
      {1280, 960, 2},  // exact fit
      {1279, 960, 1},
      {800, 600, 1},
      {320, 200, 1},  // too small for even one: the window still opens
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::whole_scale_to_fit(640, 480, c.area_width, c.area_height), c.expected)
        << c.area_width << "x" << c.area_height;
  }
}

TEST(WindowGeometry, LetterboxKeepsTheAspectAndCentres) {
  struct Case {
    int picture_height, window_width, window_height;
    PixelRect expected;
  };
  const Case cases[] = {
      {480, 1280, 960, {0, 0, 1280, 960}},     // chart at twice its size
      {400, 1280, 960, {0, 80, 1280, 800}},    // text in the same window: bars above and below
      {480, 1920, 960, {320, 0, 1280, 960}},   // wide window: bars left and right
      {480, 1000, 1000, {0, 125, 1000, 750}},  // a fractional fit
      {400, 641, 401, {0, 0, 641, 400}},       // an odd pixel left over goes below
      {480, 160, 120, {0, 0, 160, 120}},       // smaller than the picture
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::letterbox(640, c.picture_height, c.window_width, c.window_height), c.expected)
        << c.picture_height << " in " << c.window_width << "x" << c.window_height;
  }
}

TEST(WindowGeometry, WindowAreaCoversExactlyThePixelsShowingAPictureArea) {
  // Twice the size, shown 80 pixels down: one text cell becomes 16x32.
  EXPECT_EQ(platform::window_area_of({8, 16, 8, 16}, 640, 400, {0, 80, 1280, 800}), (PixelRect{16, 112, 16, 32}));
  EXPECT_EQ(platform::window_area_of({0, 0, 640, 400}, 640, 400, {0, 80, 1280, 800}), (PixelRect{0, 80, 1280, 800}));
  // At 1.5 times, window column u shows picture column floor(u / 1.5): picture
  // column 1 is shown by window columns 2 only, column 2 by columns 3 and 4.
  EXPECT_EQ(platform::window_area_of({1, 0, 1, 1}, 640, 480, {0, 0, 960, 720}), (PixelRect{2, 0, 1, 2}));
  EXPECT_EQ(platform::window_area_of({2, 0, 1, 1}, 640, 480, {0, 0, 960, 720}), (PixelRect{3, 0, 2, 2}));
  // Shrunk to a quarter: most picture pixels are not shown at all.
  EXPECT_EQ(platform::window_area_of({1, 1, 2, 2}, 640, 480, {0, 0, 160, 120}).width, 0);
}

TEST(WindowGeometry, StackedAreasSharingColumnsAreJoinedWhereThatAddsFewPixels) {
  struct Case {
    std::vector<PixelRect> areas, joined;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      // A sweep down three bands, the middle one a pixel wider, and a reading below a gap.
      {{{69, 0, 2, 16}, {68, 16, 3, 16}, {69, 32, 2, 16}, {96, 448, 7, 16}}, {{68, 0, 3, 48}, {96, 448, 7, 16}}},
      // Side by side in one band, or one under the other without a shared column.
      {{{0, 0, 8, 16}, {16, 0, 8, 16}}, {{0, 0, 8, 16}, {16, 0, 8, 16}}},
      {{{0, 0, 8, 16}, {8, 16, 8, 16}}, {{0, 0, 8, 16}, {8, 16, 8, 16}}},
      // Joined by the band each one touches, not by the area around them.
      {{{0, 0, 40, 16}, {4, 16, 60, 16}, {40, 32, 30, 16}}, {{0, 0, 70, 48}}},
      // Not joined where the area around them would be mostly new pixels: a
      // sweep's column above a line of text.
      {{{100, 0, 3, 400}, {0, 400, 160, 16}}, {{100, 0, 3, 400}, {0, 400, 160, 16}}},
      {{{0, 0, 8, 16}, {4, 16, 100, 16}, {90, 32, 8, 16}}, {{0, 0, 8, 16}, {4, 16, 100, 16}, {90, 32, 8, 16}}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::join_stacked(c.areas), c.joined) << c.areas.size() << " areas";
}

}  // namespace
