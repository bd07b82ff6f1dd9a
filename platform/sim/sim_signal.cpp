/*
 * Turns a 64-bit key into repeatable random numbers, and a time into the level of a periodic
 * shape, so the same key and time give the same volts. mix scrambles the key, uniform maps it into
 * (0, 1], gaussian combines two such draws, and peak_level gives the bound that the wiring parser
 * checks.
 */
#include "platform/sim/sim_signal.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {

std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

constexpr double uniform_steps = 9007199254740992.0;

// In (0, 1]: never 0, so that its logarithm is finite.
double uniform(std::uint64_t key) { return (static_cast<double>(mix(key) >> 11) + 1.0) / uniform_steps; }

double gaussian_radius(double uniform_value) { return std::sqrt(-2.0 * std::log(uniform_value)); }

// Fraction of the period elapsed, 0 <= phase < 1.
double phase(double frequency, double seconds) {
  double cycles = frequency * seconds;
  return cycles - std::floor(cycles);
}

// A triangle that starts at 0 and rises, like a sine.
double triangle(double p) {
  if (p < 0.25) return 4.0 * p;
  if (p < 0.75) return 2.0 - 4.0 * p;
  return 4.0 * p - 4.0;
}

}  // namespace

// Box-Muller: the radius comes from one draw on the key, and the angle from a second draw on the
// key mixed once more, so both depend on the key alone.
double gaussian(std::uint64_t key) {
  return gaussian_radius(uniform(key)) * std::cos(2.0 * std::numbers::pi * uniform(mix(key)));
}

// The smallest value uniform can give makes the largest radius, and the cosine is at most 1, so no
// draw exceeds this.
double gaussian_peak() { return gaussian_radius(1.0 / uniform_steps); }

double peak_level(const Signal& signal) {
  // dc keeps its level in amplitude and has no offset; the other shapes reach |offset| plus their
  // swing, so a sine of amplitude 2 V and offset -1 V peaks at 3 V.
  const double swing = std::fabs(signal.amplitude) * (signal.shape == Signal::Shape::noise ? gaussian_peak() : 1.0);
  return signal.shape == Signal::Shape::dc ? std::fabs(signal.amplitude) : std::fabs(signal.offset) + swing;
}

double signal_level(const Signal& signal, double seconds, std::uint64_t key) {
  switch (signal.shape) {
    case Signal::Shape::dc:
      return signal.amplitude;
    case Signal::Shape::sine:
      return signal.offset + signal.amplitude * std::sin(2.0 * std::numbers::pi * phase(signal.frequency, seconds));
    case Signal::Shape::square:
      return signal.offset + (phase(signal.frequency, seconds) < 0.5 ? signal.amplitude : -signal.amplitude);
    case Signal::Shape::triangle:
      return signal.offset + signal.amplitude * triangle(phase(signal.frequency, seconds));
    case Signal::Shape::noise:
      return signal.offset + signal.amplitude * gaussian(key);
  }
  return 0.0;
}

}  // namespace platform
