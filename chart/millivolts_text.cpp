/*
 * Multiplies volts by 1000 and rounds half away from zero into decimal text.
 */
#include "chart/millivolts_text.h"

#include <cmath>

namespace chart {

std::string whole_millivolts(float volts) { return std::to_string(std::lround(double(volts) * 1000.0)); }

}  // namespace chart
