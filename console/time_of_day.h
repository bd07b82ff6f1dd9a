#pragma once

#include <functional>

#include "console/types.h"

namespace console {

// The hundredth of the day that a clock reading falls in.
DayHundredth day_hundredth(const DateTime& t);

// The time of day in seconds as the program reads it at that hundredth:
// summed in double and rounded once to single precision, so that late in
// the day the value falls on multiples of 1/128 s.
float seconds_of_day(DayHundredth hundredth);

// Whether a polling loop's wait is over at a time of day, in seconds since
// midnight. Once it holds it must hold for the rest of the day.
using TimeReached = std::function<bool(float seconds_since_midnight)>;

// The first hundredth of the day whose reading ends the wait, or
// hundredths_per_day when no reading before midnight does.
DayHundredth first_hundredth_reached(const TimeReached& reached);

}  // namespace console
