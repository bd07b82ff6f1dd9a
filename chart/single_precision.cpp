#include "chart/single_precision.h"

#include <cmath>
#include <limits>

namespace chart {

namespace {
// Magnitudes from here on round to infinity in single precision: the largest
// single plus half a unit in its last place, the tie going to the even
// (infinite) side.
const double single_rounding_limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
}  // namespace

bool fits_single(double value) { return std::isnan(value) || std::fabs(value) < single_rounding_limit; }

float to_single(double value) {
  if (!fits_single(value)) {
    const float largest = std::numeric_limits<float>::max();
    return std::signbit(value) ? -largest : largest;
  }
  return static_cast<float>(value);
}

int nearest_limited(double value, int low, int high) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= low)) return low;
  if (rounded > high) return high;
  return static_cast<int>(rounded);
}

}  // namespace chart
