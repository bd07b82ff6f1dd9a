#pragma once

#include <vector>

#include "platform/picture/pixel_rect.h"

namespace platform {

// The largest whole factor (at least 1) by which a picture fits into an area.
int whole_scale_to_fit(int picture_width, int picture_height, int area_width, int area_height);

// Where a picture is shown in a window: as large as fits with its aspect
// kept, centred, with black bars on the two other sides.
PixelRect letterbox(int picture_width, int picture_height, int window_width, int window_height);

// The window pixels that show a part of the picture, when the whole picture
// is shown in `shown` and each window pixel takes the picture pixel its
// left/top edge falls on.
PixelRect window_area_of(const PixelRect& picture_area, int picture_width, int picture_height,
                         const PixelRect& shown);

// The areas with each run of areas stacked one right under the other and
// sharing columns joined into the one area around them, where that adds
// few pixels: a sweep down the picture is sent as one area, not one per
// band, and a narrow sweep is not widened to the text beside it. Areas come
// top to bottom.
std::vector<PixelRect> join_stacked(const std::vector<PixelRect>& areas);

}  // namespace platform
