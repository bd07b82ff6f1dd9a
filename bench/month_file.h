#pragma once

#include <cstddef>
#include <string>

namespace bench_support {

// The recorder's fastest plot interval.
inline constexpr double fastest_plot_interval = 0.054945;

// Writes a month-scale data file of two-channel records at the fastest plot
// interval (times past 99999.99 s in the wider "%" form): a sine on channel
// 0, a slower triangle on channel 1, and one record of channel 0 at 4500 mV
// at record `spike`.
void write_month_file(const std::string& path, std::size_t records, std::size_t spike);

// The wall time of `wc -l` over the file, the best of a few runs: what
// reading it from the page cache costs, for the indexing to be measured by.
double wc_l_seconds(const std::string& path);

}  // namespace bench_support
