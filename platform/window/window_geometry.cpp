#include "platform/window/window_geometry.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// The first window offset (from the shown area's edge) whose picture
// coordinate is at least `picture_coordinate`.
int first_window_offset(int picture_coordinate, int picture_size, int shown_size) {
  const std::int64_t numerator = std::int64_t{picture_coordinate} * shown_size;
  return static_cast<int>((numerator + picture_size - 1) / picture_size);
}

}  // namespace

int whole_scale_to_fit(int picture_width, int picture_height, int area_width, int area_height) {
  return std::max(1, std::min(area_width / picture_width, area_height / picture_height));
}

PixelRect letterbox(int picture_width, int picture_height, int window_width, int window_height) {
  // Compare the two aspect ratios in integers so that an exact fit stays exact.
  const std::int64_t wide = std::int64_t{window_width} * picture_height;
  const std::int64_t tall = std::int64_t{window_height} * picture_width;
  int width = window_width;
  int height = window_height;
  if (wide > tall) {
    width = static_cast<int>(tall / picture_height);
  } else {
    height = static_cast<int>(wide / picture_width);
  }
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

PixelRect window_area_of(const PixelRect& picture_area, int picture_width, int picture_height,
                         const PixelRect& shown) {
  const int left = first_window_offset(picture_area.x, picture_width, shown.width);
  const int right = first_window_offset(picture_area.x + picture_area.width, picture_width, shown.width);
  const int top = first_window_offset(picture_area.y, picture_height, shown.height);
  const int bottom = first_window_offset(picture_area.y + picture_area.height, picture_height, shown.height);
  return {shown.x + left, shown.y + top, right - left, bottom - top};
}

namespace {

// Picture pixels that joining two areas may add to what is painted and
// sent: fewer cost less than a request of its own.
constexpr std::int64_t join_allowance = 1024;

bool stacked(const PixelRect& upper, const PixelRect& lower) {
  return upper.y + upper.height == lower.y && upper.x < lower.x + lower.width && lower.x < upper.x + upper.width;
}

std::int64_t pixels(const PixelRect& area) { return std::int64_t{area.width} * area.height; }

// The area around an area and another one below it.
PixelRect around_both(const PixelRect& upper, const PixelRect& lower) {
  const int left = std::min(upper.x, lower.x);
  const int right = std::max(upper.x + upper.width, lower.x + lower.width);
  return {left, upper.y, right - left, lower.y + lower.height - upper.y};
}

}  // namespace

std::vector<PixelRect> join_stacked(const std::vector<PixelRect>& areas) {
  std::vector<PixelRect> joined;
  PixelRect lowest_joined{};
  for (const PixelRect& area : areas) {
    if (!joined.empty() && stacked(lowest_joined, area) &&
        pixels(around_both(joined.back(), area)) <= pixels(joined.back()) + pixels(area) + join_allowance) {
      joined.back() = around_both(joined.back(), area);
    } else {
      joined.push_back(area);
    }
    lowest_joined = area;
  }
  return joined;
}

}  // namespace platform
