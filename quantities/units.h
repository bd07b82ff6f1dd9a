#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quantities/quantity.h"

// Units are held, written to files and compared in one ASCII spelling
// ("mV", "uA", "kohm", "degC"); screens and pages show them in their usual
// signs ("µA", "kΩ", "°C").
namespace quantities {

// A unit this program knows: its quantity, and its power of ten from the
// unit without a prefix (mV: -3 from V).
struct KnownUnit {
  std::string_view spelling;
  Quantity quantity;
  int prefix_exponent;
};

// The unit of that spelling, or none for one the table does not hold (a
// unit a scaling names freely, such as "bar" or "rpm", is still a unit).
std::optional<KnownUnit> known_unit(std::string_view spelling);

// The longest unit a scaling may name, in ASCII characters: the chart's
// legend and readouts have room for that many.
inline constexpr std::size_t longest_unit = 8;

// A unit as typed (the usual signs ° Ω µ taken for deg, ohm and u) in its
// ASCII spelling; none when it is empty, longer than longest_unit or holds
// anything but letters, digits, '%', '/' and '_'. Units reach CSV headers,
// JSON, metric labels and the PC character screen, so nothing else is let in.
std::optional<std::string> unit_spelling(std::string_view typed);

// The unit in its usual signs, as UTF-8: "degC" is "°C", "kohm" "kΩ", "uA"
// "µA"; a unit without such a part as it is spelt.
std::string shown_unit_text(std::string_view spelling);

// The unit as a part of a column name, letters, digits and '_' only: '%'
// is "pct", '/' "_per_".
std::string column_unit_text(std::string_view spelling);

}  // namespace quantities
