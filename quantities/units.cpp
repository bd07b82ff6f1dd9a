/*
 * Keeps the table of known unit spellings with their quantity and power of ten, and converts a
 * unit between its typed, stored ASCII, shown and column-name forms. unit_spelling turns typed
 * signs into ASCII and then checks length and characters; shown_unit_text turns ohm, deg and a
 * micro prefix back into signs; column_unit_text rewrites '%' and '/'.
 */
#include "quantities/units.h"

#include <array>

namespace quantities {
namespace {

// The search is linear and case sensitive, so "mS" (conductance) and "ms" (time), or "Mohm" and
// "mohm", are different units.
constexpr std::array known_units{
    KnownUnit{"uV", Quantity::voltage, -6},       KnownUnit{"mV", Quantity::voltage, -3},
    KnownUnit{"V", Quantity::voltage, 0},         KnownUnit{"kV", Quantity::voltage, 3},
    KnownUnit{"uA", Quantity::current, -6},       KnownUnit{"mA", Quantity::current, -3},
    KnownUnit{"A", Quantity::current, 0},         KnownUnit{"mohm", Quantity::resistance, -3},
    KnownUnit{"ohm", Quantity::resistance, 0},    KnownUnit{"kohm", Quantity::resistance, 3},
    KnownUnit{"Mohm", Quantity::resistance, 6},   KnownUnit{"pF", Quantity::capacitance, -12},
    KnownUnit{"nF", Quantity::capacitance, -9},   KnownUnit{"uF", Quantity::capacitance, -6},
    KnownUnit{"mF", Quantity::capacitance, -3},   KnownUnit{"F", Quantity::capacitance, 0},
    KnownUnit{"degC", Quantity::temperature, 0},  KnownUnit{"degF", Quantity::temperature, 0},
    KnownUnit{"K", Quantity::temperature, 0},     KnownUnit{"Hz", Quantity::frequency, 0},
    KnownUnit{"kHz", Quantity::frequency, 3},     KnownUnit{"MHz", Quantity::frequency, 6},
    KnownUnit{"uS", Quantity::conductance, -6},   KnownUnit{"mS", Quantity::conductance, -3},
    KnownUnit{"S", Quantity::conductance, 0},     KnownUnit{"mW", Quantity::power, -3},
    KnownUnit{"W", Quantity::power, 0},           KnownUnit{"kW", Quantity::power, 3},
    KnownUnit{"Wh", Quantity::energy, 0},         KnownUnit{"kWh", Quantity::energy, 3},
    KnownUnit{"Pa", Quantity::pressure, 0},       KnownUnit{"hPa", Quantity::pressure, 2},
    KnownUnit{"kPa", Quantity::pressure, 3},      KnownUnit{"mbar", Quantity::pressure, -3},
    KnownUnit{"bar", Quantity::pressure, 0},      KnownUnit{"us", Quantity::time, -6},
    KnownUnit{"ms", Quantity::time, -3},          KnownUnit{"s", Quantity::time, 0},
};

// The usual signs typed for a unit's parts, UTF-8, with their spellings.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> typed_signs{{
    {"\u00b0", "deg"},  // degree sign
    {"\u2126", "ohm"},  // ohm sign
    {"\u03a9", "ohm"},  // Greek capital omega
    {"\u00b5", "u"},    // micro sign
    {"\u03bc", "u"},    // Greek small mu
}};

// Only ASCII ranges pass, so any byte of a UTF-8 sign left after replacement makes unit_spelling
// refuse the unit.
bool is_unit_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '%' || c == '/' ||
         c == '_';
}

void replace_all(std::string& text, std::string_view part, std::string_view by) {
  // The search goes on after the inserted text, so a replacement is never searched again, even
  // when it is longer or shorter than the part.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + by.size())) {
    text.replace(at, part.size(), by);
  }
}

}  // namespace

std::optional<KnownUnit> known_unit(std::string_view spelling) {
  for (const KnownUnit& unit : known_units) {
    if (unit.spelling == spelling) return unit;
  }
  return std::nullopt;
}

std::optional<std::string> unit_spelling(std::string_view typed) {
  std::string spelling(typed);
  // Signs are replaced before the length check, so the length counted is the ASCII one: "kΩ"
  // becomes "kohm" (4) and "°C" becomes "degC" (4).
  for (const auto& [sign, spelt] : typed_signs) replace_all(spelling, sign, spelt);
  if (spelling.empty() || spelling.size() > longest_unit) return std::nullopt;
  for (const char c : spelling) {
    if (!is_unit_character(c)) return std::nullopt;
  }
  return spelling;
}

std::string shown_unit_text(std::string_view spelling) {
  std::string shown(spelling);
  // Replaced anywhere in the spelling, not only in known units: a free unit "ohmm" is shown as
  // "Ωm".
  replace_all(shown, "ohm", "\u03a9");
  replace_all(shown, "deg", "\u00b0");
  // A micro prefix only where the rest is a unit: "us" is µs, "ug" stays.
  if (shown.starts_with('u') && known_unit(spelling) && known_unit(spelling)->prefix_exponent == -6) {
    // Only the first byte is replaced: "uA" becomes "µA", and the rest of the spelling is kept.
    shown.replace(0, 1, "\u00b5");
  }
  return shown;
}

std::string column_unit_text(std::string_view spelling) {
  std::string column(spelling);
  // For example "%" becomes "pct" and "m/s" becomes "m_per_s".
  replace_all(column, "%", "pct");
  replace_all(column, "/", "_per_");
  return column;
}

}  // namespace quantities
