#pragma once

#include <cstdint>

#include "platform/sim/sim_wiring.h"

namespace platform {

// A normally distributed number (mean 0, deviation 1) that depends only on
// the key, so that a simulated run repeats exactly.
double gaussian(std::uint64_t key);
// The largest size that gaussian() gives, about 8.6.
double gaussian_peak();

// The largest distance from 0 V that the signal reaches.
double peak_level(const Signal& signal);

// The signal's level in volts at the given time; noise draws on the key.
double signal_level(const Signal& signal, double seconds, std::uint64_t key);

}  // namespace platform
