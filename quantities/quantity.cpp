/*
 * Maps each Quantity and Flag to the name it is written as, and names back to values, by linear
 * search of two constant tables. flags_in also walks the flag table, so the table's order,
 * ascending by bit, is the order in which a set's flags are listed.
 */
#include "quantities/quantity.h"

#include <array>
#include <utility>

namespace quantities {
namespace {

constexpr std::array quantity_names{
    std::pair{Quantity::voltage, std::string_view("voltage")},
    std::pair{Quantity::current, std::string_view("current")},
    std::pair{Quantity::resistance, std::string_view("resistance")},
    std::pair{Quantity::capacitance, std::string_view("capacitance")},
    std::pair{Quantity::temperature, std::string_view("temperature")},
    std::pair{Quantity::frequency, std::string_view("frequency")},
    std::pair{Quantity::duty_cycle, std::string_view("duty_cycle")},
    std::pair{Quantity::continuity, std::string_view("continuity")},
    std::pair{Quantity::conductance, std::string_view("conductance")},
    std::pair{Quantity::power, std::string_view("power")},
    std::pair{Quantity::energy, std::string_view("energy")},
    std::pair{Quantity::pressure, std::string_view("pressure")},
    std::pair{Quantity::relative_humidity, std::string_view("relative_humidity")},
    std::pair{Quantity::time, std::string_view("time")},
    std::pair{Quantity::other, std::string_view("other")},
};

constexpr std::array flag_names{
    std::pair{Flag::ac, std::string_view("ac")},
    std::pair{Flag::dc, std::string_view("dc")},
    std::pair{Flag::rms, std::string_view("rms")},
    std::pair{Flag::diode, std::string_view("diode")},
    std::pair{Flag::hold, std::string_view("hold")},
    std::pair{Flag::max, std::string_view("max")},
    std::pair{Flag::min, std::string_view("min")},
    std::pair{Flag::autorange, std::string_view("autorange")},
    std::pair{Flag::relative, std::string_view("relative")},
    std::pair{Flag::average, std::string_view("average")},
    std::pair{Flag::reference, std::string_view("reference")},
    std::pair{Flag::unstable, std::string_view("unstable")},
    std::pair{Flag::four_wire, std::string_view("four_wire")},
};

// Yields an empty name for a value absent from the table, as for an enum value cast from an
// unlisted number.
template <typename Table, typename Value>
std::string_view name_in(const Table& table, Value value) {
  for (const auto& [known, name] : table) {
    if (known == value) return name;
  }
  return {};
}

// Value cannot be deduced from the return type alone, so callers name it explicitly, as
// quantity_named does.
template <typename Value, typename Table>
std::optional<Value> value_named(const Table& table, std::string_view name) {
  for (const auto& [known, known_name] : table) {
    // Names must match exactly, with the same case and underscores; "Voltage" or "duty cycle" find
    // nothing.
    if (known_name == name) return known;
  }
  return std::nullopt;
}

}  // namespace

std::string_view quantity_name(Quantity quantity) { return name_in(quantity_names, quantity); }

std::optional<Quantity> quantity_named(std::string_view name) { return value_named<Quantity>(quantity_names, name); }

std::string_view flag_name(Flag flag) { return name_in(flag_names, flag); }

std::optional<Flag> flag_named(std::string_view name) { return value_named<Flag>(flag_names, name); }

// Only bits listed in flag_names are reported: bits 13 to 15 of the set are silently left out, and
// an empty set gives an empty vector.
std::vector<Flag> flags_in(Flags flags) {
  std::vector<Flag> set;
  for (const auto& [flag, name] : flag_names) {
    if (flags.has(flag)) set.push_back(flag);
  }
  return set;
}

}  // namespace quantities
