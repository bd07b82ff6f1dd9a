#pragma once

#include "chartrec/recorder.h"

namespace chartrec {

// Writes a channel's reading to the data file, draws its trace from its
// previous point to the new one and shows the value below the chart;
// returns the reading in millivolts.
float plot_point(Recorder& r, int channel, float voltage);

}  // namespace chartrec
