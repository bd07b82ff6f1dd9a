#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "host/picture/pixel_rect.h"

namespace host {

// The smallest rectangle holding every pixel in which two pictures of
// palette indices (row after row, of one size) differ; none when they are
// the same.
std::optional<PixelRect> changed_area(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                      int width);

}  // namespace host
