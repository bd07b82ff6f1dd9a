#pragma once

#include <string>

namespace chart {

// Volts as whole millivolts ("5000", "-5000"), as the help texts give the
// start-up scales of chart::Scales.
std::string whole_millivolts(float volts);

}  // namespace chart
