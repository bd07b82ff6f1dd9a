#include "platform/terminal/cell_colour.h"

namespace platform {
namespace {

constexpr std::uint8_t black = 0;
constexpr std::uint8_t white = 15;

// 0 never, white (the grid dots) least, then the dark colours (axes, sweep
// cursor), then the light ones (the traces).
int colour_rank(std::uint8_t colour) {
  if (colour == black) return 0;
  if (colour == white) return 1;
  return colour < 7 || colour == 8 ? 2 : 3;
}

}  // namespace

bool CellColour::count(std::uint8_t pixel) {
  const std::uint8_t colour = pixel & 0x0F;  // a palette index has four bits
  if (colour == black) return false;
  ++lit_[colour];
  return true;
}

std::uint8_t CellColour::winner() const {
  std::uint8_t best = black;
  for (std::uint8_t colour = 1; colour < lit_.size(); ++colour) {
    if (lit_[colour] == 0) continue;
    const int rank = colour_rank(colour), best_rank = colour_rank(best);
    if (rank > best_rank || (rank == best_rank && lit_[colour] > lit_[best])) best = colour;
  }
  return best;
}

}  // namespace platform
