#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// What a channel measures, and how its instrument qualifies the reading.
namespace quantities {

enum class Quantity {
  voltage,
  current,
  resistance,
  capacitance,
  temperature,
  frequency,
  duty_cycle,
  continuity,
  conductance,
  power,
  energy,
  pressure,
  relative_humidity,
  time,
  other,
};

// The quantity's name wherever it is written for others to read:
// "voltage", "current", "resistance", ..., "other".
std::string_view quantity_name(Quantity quantity);
// The quantity that name names; none for a name no quantity has (a newer
// program's).
std::optional<Quantity> quantity_named(std::string_view name);

// How an instrument qualifies a reading, beside its quantity.
enum class Flag : std::uint16_t {
  ac = 1u << 0,
  dc = 1u << 1,
  rms = 1u << 2,
  diode = 1u << 3,
  hold = 1u << 4,
  max = 1u << 5,
  min = 1u << 6,
  autorange = 1u << 7,
  relative = 1u << 8,
  average = 1u << 9,
  reference = 1u << 10,
  unstable = 1u << 11,
  four_wire = 1u << 12,
};

// A set of flags, one bit each.
struct Flags {
  std::uint16_t bits = 0;
  bool has(Flag flag) const { return (bits & static_cast<std::uint16_t>(flag)) != 0; }
  Flags& add(Flag flag) {
    bits = static_cast<std::uint16_t>(bits | static_cast<std::uint16_t>(flag));
    return *this;
  }
  bool operator==(const Flags&) const = default;
};

// The flag's name wherever it is written: "ac", "dc", "rms", ...
std::string_view flag_name(Flag flag);
std::optional<Flag> flag_named(std::string_view name);
// The flags set, in their order above.
std::vector<Flag> flags_in(Flags flags);

}  // namespace quantities
