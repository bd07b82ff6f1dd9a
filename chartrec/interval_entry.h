#pragma once

#include "chartrec/recorder.h"

namespace chartrec {

// The shortest interval the entry suggests; it also stands in for an entry
// of 0. Exactly representable in single precision.
inline constexpr double minimum_interval = 0.05494505167007446;

// Menu key "2": asks for the plot interval in seconds and derives the plot
// rate from it.
void enter_plot_interval(Recorder& r);

// Menu key "3": asks for the averaging count until it is from 1 to 5000.
void enter_averaging_count(Recorder& r);

}  // namespace chartrec
