#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/types.h"

namespace console {

// The text a template prints for a value: the literal text before the field,
// the field text, the literal text after it. A template without a field, or
// with one of 25 or more positions, is a Fault "Illegal function call".
std::string format_template(std::string_view template_text, const Number& value);
// The same for a reading, which may be an overload: an infinite reading
// shows as "OL" ("-OL" below the range, and "OL" for one that is not a
// number) right-aligned in the field, where format_template would fault.
std::string reading_text(std::string_view template_text, const Number& value);

// " 560", "-5": a blank or a minus sign, then the digits.
std::string number_text(std::int32_t n);
// Upper-case hexadecimal digits of n taken as an unsigned 16-bit value.
std::string hex_text(int n);

// How far a number reaches at the start of a text, for the parsers of typed
// entries that must know what follows it.
struct NumberScan {
  double value = 0.0;
  std::size_t length = 0;      // characters consumed, skipped blanks included
  bool has_digits = false;
  bool whole = true;           // no point and no exponent (a type mark may follow)
  bool overflow = false;       // beyond the double range
};
NumberScan scan_number(std::string_view text);

// The value of the number at the start of the text; the rest is ignored.
// Beyond the double range: Fault "Overflow".
double parse_number(std::string_view text);

}  // namespace console
