/*
 * Turns one typed entry into a text, a 16-bit integer or a single-precision value, or into a
 * refusal that says why it was refused. Both numeric converters share convert_number, which takes
 * the scan from numbers.h and requires that only blanks follow the number, plus one type mark
 * after a whole number. Each numeric converter then adds its own range check and reports overflow
 * when the value does not fit.
 */
#include "console/entry_conversion.h"

#include <cmath>
#include <limits>
#include <optional>

#include "console/numbers.h"

namespace console {
namespace {

bool only_blanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string_view without_trailing_blanks(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool is_type_mark(char c) { return c == '%' || c == '&' || c == '!' || c == '#'; }

// The entry as a double, or the refusal of an entry that is not one number.
EntryResult<double> convert_number(std::string_view entry) {
  // An entry of nothing but blanks counts as zero, not as a refusal.
  if (only_blanks(entry)) return 0.0;
  NumberScan scan = scan_number(entry);
  if (scan.overflow) return EntryRefusal::overflow;
  if (!scan.has_digits) return EntryRefusal::redo_from_start;
  std::string_view rest = entry.substr(scan.length);
  // After a number the scan reports as whole, one type mark may follow, so "12%" gives 12; any
  // other trailing character, as in "12 13", is refused below.
  if (scan.whole && !rest.empty() && is_type_mark(rest.front())) rest.remove_prefix(1);
  if (!only_blanks(rest)) return EntryRefusal::redo_from_start;
  return scan.value;
}

}  // namespace

EntryResult<std::string> convert_text_entry(std::string_view entry) {
  // An entry of only blanks, tabs and line feeds gives empty text.
  std::size_t start = entry.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return std::string();
  std::string_view text = without_trailing_blanks(entry.substr(start));
  if (text.front() == '"') {
    std::size_t close = text.find('"', 1);
    // A quote that is never closed takes the rest of the entry as text, commas included, without
    // the trailing blanks.
    if (close == std::string_view::npos) return std::string(text.substr(1));
    // Only blanks may follow the closing quote: "ab" x is refused.
    if (!only_blanks(text.substr(close + 1))) return EntryRefusal::redo_from_start;
    return std::string(text.substr(1, close - 1));
  }
  if (text.find(',') != std::string_view::npos) return EntryRefusal::redo_from_start;
  return std::string(text);
}

EntryResult<std::int16_t> convert_integer_entry(std::string_view entry) {
  EntryResult<double> number = convert_number(entry);
  if (auto* refusal = std::get_if<EntryRefusal>(&number)) return *refusal;
  // Under the default rounding mode, ties round to even, so 2.5 gives 2 and 3.5 gives 4.
  double rounded = std::nearbyint(std::get<double>(number));
  // The range check is made on the rounded value: 32767.6 rounds to 32768 and is refused, while
  // -32768.4 gives -32768.
  if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max()) {
    return EntryRefusal::overflow;
  }
  return static_cast<std::int16_t>(rounded);
}

// A number beyond the single-precision range has no single value to give;
// it is refused as an overflow rather than stored as an infinity.
EntryResult<float> convert_single_entry(std::string_view entry) {
  EntryResult<double> number = convert_number(entry);
  if (auto* refusal = std::get_if<EntryRefusal>(&number)) return *refusal;
  double value = std::get<double>(number);
  // The comparison is made in double, so a value just above the float maximum is refused rather
  // than rounded to an infinity by the cast.
  if (std::fabs(value) > std::numeric_limits<float>::max()) return EntryRefusal::overflow;
  return static_cast<float>(value);
}

}  // namespace console
