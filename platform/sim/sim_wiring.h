#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// An input signal of the simulated board, in volts and hertz.
struct Signal {
  enum class Shape { dc, sine, square, triangle, noise };
  Shape shape = Shape::dc;
  double amplitude = 0.0;  // dc: the level; noise: the rms
  double frequency = 0.0;
  double offset = 0.0;
};

// How the simulated board is wired (the --sim option).
struct SimWiring {
  std::uint16_t base = 560;
  double clock_hz = 3.58e6;     // 3.58M, 895k or 224k
  Signal channel[2];
  double noise_counts = 0.0;    // conversion noise, counts rms
  enum class DigitalInput { low, high, toggle };
  DigitalInput digital_input = DigitalInput::low;
  double toggle_seconds = 0.0;
  bool busy_stuck = false;
  double busy_stuck_from = 0.0;  // busy=stuck:SECONDS: seconds since the start
  std::string trace_file;       // empty: no trace
};

// Parses "key=value,key=value"; throws UsageError naming the bad item.
SimWiring parse_sim_wiring(std::string_view text);

}  // namespace platform
