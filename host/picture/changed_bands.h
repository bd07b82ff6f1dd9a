#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/picture/pixel_rect.h"

namespace host {

// Where two pictures of palette indices (row after row, of one size)
// differ: for each band of `band_height` rows from the top that holds a
// change, the band (cut at the picture's bottom) over the columns from its
// first to its last changed pixel; top to bottom, none when the pictures
// are the same.
std::vector<PixelRect> changed_bands(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                     int width, int band_height);

}  // namespace host
