#pragma once

#include <optional>

#include "chartrec/recorder.h"

namespace chartrec {

// The shortest interval the entry suggests; it also stands in for an entry
// of 0. Exactly representable in single precision.
inline constexpr double minimum_interval = 0.05494505167007446;

// The plot interval and the plot rate that an interval typed at the entry
// gives (0 standing for the minimum); none for an interval so small that no
// single-precision rate matches it, which the entry does not take.
struct PlotTiming {
  float interval = 0.0f;
  float rate = 0.0f;
};
std::optional<PlotTiming> plot_timing_for(float typed_interval);

// Menu key "2": asks for the plot interval in seconds and derives the plot
// rate from it.
void enter_plot_interval(Recorder& r);

// Menu key "3": asks for the averaging count until it is from 1 to 5000.
void enter_averaging_count(Recorder& r);

}  // namespace chartrec
