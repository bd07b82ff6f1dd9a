#pragma once

namespace chart {

// Whether a double rounds to a finite single-precision value.
bool fits_single(double value);

// A double stored in a single-precision value: rounded to nearest, and held
// at the largest single of the same sign beyond the single range, so that
// every stored value stays a number that the templates can show.
float to_single(double value);

// value rounded to the nearest integer (a half to the even neighbour), then
// limited to low..high; an infinite value counts as beyond that side, and a
// value that is not a number as below low.
int nearest_limited(double value, int low, int high);

}  // namespace chart
