#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "platform/picture/pixel_rect.h"

namespace platform {

// A picture of palette indices, row after row, as the sixel data that a
// graphics-capable terminal draws at its cursor (introducer to terminator).
std::string encode_sixel(std::span<const std::uint8_t> indices, int width, int height,
                         const std::array<console::Rgb6, 16>& palette);
// Sixel data is laid out in bands of this many rows.
constexpr int sixel_band_height = 6;

// The same picture's sixel data that draws only the given parts of it,
// leaving the rest of what the terminal shows as it is: each part covers
// one band, top to bottom.
std::string encode_sixel(std::span<const std::uint8_t> indices, int width, int height,
                         const std::array<console::Rgb6, 16>& palette, std::span<const PixelRect> bands);

// Whether a reply to the primary device attributes request (Esc [ c) lists
// sixel graphics (attribute 4), as in "Esc [ ? 62 ; 4 ; 22 c".
bool attributes_announce_sixel(std::string_view reply);

}  // namespace platform
