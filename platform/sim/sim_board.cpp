#include "platform/sim/sim_board.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/register_map.h"
#include "platform/sim/sim_signal.h"
#include "platform/host_unavailable.h"

namespace platform {

namespace {

namespace map = board::register_map;

// The upper half of the high data port is not wired to the converter.
constexpr auto unwired_high_bits = static_cast<std::uint8_t>(~map::data_high_bits);
constexpr std::uint8_t empty_bus = 0xFF;
constexpr std::uint8_t byte_bits = 0xFF;

// A status read that finds the board busy for longer than short_wait lets
// time pass while it is busy (see wait_out_busy_phase): a real clock
// sleeps to the end in one wait, a virtual one moves on by longest_wait at
// the most, so that a poll neither spins a core nor takes millions of
// reads. short_wait stays well below one conversion: a program polling
// faster than the real bus would otherwise run out of reads and fall back to
// its own, much coarser, idle step.
constexpr double short_wait = 0.00001;
constexpr double microseconds_per_second = 1e6;
constexpr double longest_wait = 0.005;

std::uint64_t noise_key(std::uint64_t calibrations, std::int64_t conversion, std::uint64_t stream) {
  return (calibrations << 48) ^ (static_cast<std::uint64_t>(conversion) << 2) ^ stream;
}

}  // namespace

SimBoard::SimBoard(const SimWiring& wiring, HostClock& clock) : wiring_(wiring), clock_(clock) {
  if (wiring_.trace_file.empty()) return;
  trace_ = std::fopen(wiring_.trace_file.c_str(), "w");
  if (trace_ == nullptr) throw HostUnavailable("cannot create the port trace file " + wiring_.trace_file);
}

SimBoard::~SimBoard() {
  if (trace_ != nullptr) std::fclose(trace_);
}

std::uint8_t SimBoard::read_port(std::uint16_t port) {
  take_bus_access();
  double now = clock_.seconds_since_start();
  const std::optional<int> offset = register_offset(port);
  const std::uint8_t value = offset ? read_register(*offset, now) : empty_bus;
  trace("in", port, value, now);
  if (offset == map::status) wait_out_busy_phase(now);
  return value;
}

std::uint8_t SimBoard::read_register(int offset, double seconds) const {
  switch (offset) {
    case map::data_low:
      return static_cast<std::uint8_t>(held_reading(seconds) & byte_bits);
    case map::data_middle:
      return static_cast<std::uint8_t>((held_reading(seconds) >> map::middle_byte_shift) & byte_bits);
    case map::data_high:
      return static_cast<std::uint8_t>(unwired_high_bits |
                                       ((held_reading(seconds) >> map::high_nibble_shift) & map::data_high_bits));
    case map::status:
      return status(seconds);
    default:
      return empty_bus;
  }
}

void SimBoard::write_port(std::uint16_t port, std::uint8_t value) {
  take_bus_access();
  double now = clock_.seconds_since_start();
  trace("out", port, value, now);
  const std::optional<int> offset = register_offset(port);
  if (offset == map::control) write_control_word(value);
  if (offset == map::latch) {
    if (value != map::latch_released) {
      set_latch(now);
    } else {
      release_latch(now);
    }
  }
}

// Ports count up from the base with 16-bit wrap-around, as on the bus.
std::optional<int> SimBoard::register_offset(std::uint16_t port) const {
  const auto offset = static_cast<std::uint16_t>(port - wiring_.base);
  return offset < map::port_count ? std::optional<int>(offset) : std::nullopt;
}

double SimBoard::conversion_seconds() const { return conversion_cycles / wiring_.clock_hz; }

double SimBoard::calibration_phase_seconds() const { return calibration_phase_cycles / wiring_.clock_hz; }

// The code of the latest conversion finished at the given time, sampled at
// the moment it finished.
std::uint32_t SimBoard::reading_at(double seconds) const {
  auto k = static_cast<std::int64_t>(std::floor((seconds - conversion_origin_) / conversion_seconds()));
  double sampled_at = conversion_origin_ + static_cast<double>(k) * conversion_seconds();
  int channel = (control_word_ & map::channel_bit) != 0 ? 1 : 0;
  double volts = signal_level(wiring_.channel[channel], sampled_at, noise_key(calibrations_, k, static_cast<std::uint64_t>(channel)));
  bool bipolar = (control_word_ & map::bipolar_bit) != 0;
  const double codes = map::reading_codes;
  const double top = map::highest_input_volts;
  const double bottom = map::lowest_bipolar_volts;
  double code = bipolar ? (volts - bottom) * codes / (top - bottom) : volts * codes / top;
  code += wiring_.noise_counts * gaussian(noise_key(calibrations_, k, 2));
  return converter_code(code);
}

// Levels beyond the range read as its ends; a level that is not a number at
// all (which the wiring's limits keep away) reads as the lowest code.
std::uint32_t SimBoard::converter_code(double code) {
  const double rounded = std::floor(code + 0.5);
  if (!(rounded > 0.0)) return 0;
  if (rounded >= map::reading_codes - 1.0) return map::reading_codes - 1;
  return static_cast<std::uint32_t>(rounded);
}

std::uint32_t SimBoard::held_reading(double seconds) const {
  return latched_ ? frozen_reading_ : reading_at(seconds);
}

bool SimBoard::busy(double seconds) const { return stuck_ || latched_ || seconds < busy_until_; }

bool SimBoard::digital_input(double seconds) const {
  switch (wiring_.digital_input) {
    case SimWiring::DigitalInput::low:
      return false;
    case SimWiring::DigitalInput::high:
      return true;
    case SimWiring::DigitalInput::toggle:
      return std::fmod(std::floor(seconds / wiring_.toggle_seconds), 2.0) != 0.0;
  }
  return false;
}

std::uint8_t SimBoard::status(double seconds) const {
  std::uint8_t value = busy(seconds) ? map::busy_bit : 0;
  if (digital_input(seconds)) value |= map::digital_input_bit;
  return value;
}

// While the latch is set only the program can end the busy state, so
// waiting would not help.
void SimBoard::wait_out_busy_phase(double seconds) {
  if (latched_ || !busy(seconds)) return;
  double end = stuck_ ? std::numeric_limits<double>::infinity() : busy_until_;
  if (end - seconds <= short_wait) return;
  const double step_end = std::min(end, seconds + longest_wait);
  // A real clock sleeps to the end, or a step at a time when there is none.
  // A virtual one moves only to the step's end, the next moment a status
  // read may see: the results of virtual runs depend on those moments.
  if (clock_.advances_only_as_waited() || !std::isfinite(end)) {
    clock_.wait_until(step_end);
  } else {
    clock_.wait_until(end);
  }
}

// An access on the board's bus takes a microsecond. A virtual clock is moved
// on by that much, so that a loop that only reads ports still lets time pass;
// the moment is a whole microsecond, as the virtual clock counts them.
void SimBoard::take_bus_access() {
  if (!clock_.advances_only_as_waited()) return;
  const double microseconds = std::round(clock_.seconds_since_start() * microseconds_per_second) + 1.0;
  clock_.wait_until(microseconds / microseconds_per_second);
}

void SimBoard::write_control_word(std::uint8_t value) {
  control_word_ = value;
  if (!latched_ || (value & map::calibration_bit) == 0) return;
  if ((value & map::calibration_strobe_bit) != 0) {
    calibration_bit_raised_ = true;
  } else if (calibration_bit_raised_) {
    calibration_armed_ = true;
  }
}

void SimBoard::set_latch(double seconds) {
  if (latched_) return;
  frozen_reading_ = reading_at(seconds);
  latched_ = true;
  calibration_bit_raised_ = false;
  calibration_armed_ = false;
  ++latch_count_;
  if (wiring_.busy_stuck && latch_count_ > 1 && seconds >= wiring_.busy_stuck_from) stuck_ = true;
}

void SimBoard::release_latch(double seconds) {
  if (!latched_) return;
  latched_ = false;
  if (calibration_armed_) {
    busy_until_ = seconds + calibration_phase_seconds();
    conversion_origin_ = busy_until_;
    ++calibrations_;
    return;
  }
  double finished = std::floor((seconds - conversion_origin_) / conversion_seconds());
  busy_until_ = conversion_origin_ + (finished + 1.0) * conversion_seconds();
}

void SimBoard::trace(const char* direction, std::uint16_t port, std::uint8_t value, double seconds) {
  if (trace_ == nullptr) return;
  std::fprintf(trace_, "%.6f %s %u %u\n", seconds, direction, static_cast<unsigned>(port), static_cast<unsigned>(value));
}

}  // namespace platform
