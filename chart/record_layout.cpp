/*
 * Learns a record line's fixed shape so that later lines of that shape can be read eight bytes at
 * a time. of_line walks the fields from left to right and checks that each has the plain form. For
 * each field it stores the Columns that Columns::of works out. It also builds the bit masks of
 * whole-part, start and decimal bytes. Every byte that never changes is copied into fixed_bytes_
 * under fixed_mask_, and read_digits_of checks later lines against both.
 */
#include "chart/record_layout.h"

#include <bit>

namespace chart {

namespace {

constexpr unsigned most_whole_bytes = 7;
constexpr unsigned most_decimals = 7;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// A byte below '0' wraps to a large unsigned value, so one comparison tests both ends of the
// range.
bool is_digit(char c) { return static_cast<unsigned>(c - '0') <= 9u; }

// Past the digits from `at`.
std::size_t after_digits(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

}  // namespace

RecordLayout::Columns RecordLayout::Columns::of(unsigned start, unsigned point, unsigned decimals) {
  static constexpr std::uint64_t powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  const unsigned width = point - start;
  Columns columns;
  columns.start = static_cast<std::uint8_t>(start);
  columns.point = static_cast<std::uint8_t>(point);
  columns.decimals = static_cast<std::uint8_t>(decimals);
  // When the whole bytes and the decimals fit in one word, magnitude_of packs their raw digit
  // values instead of converting them.
  columns.in_one_word = width + decimals <= 8;
  columns.whole_bits = ((std::uint64_t{1} << width) - 1) << start;
  columns.whole_bytes = first_bytes(width);
  columns.fraction_bytes = first_bytes(decimals);
  columns.fraction_shift = static_cast<std::uint8_t>(8 * width);
  // For start 0, point 3 and 2 decimals, five bytes are packed, and a 24-bit shift lifts them to
  // the word's top, so the byte swap makes the first digit the highest.
  columns.whole_shift = static_cast<std::uint8_t>(8 * (8 - (columns.in_one_word ? width + decimals : width)));
  columns.alone_fraction_shift = static_cast<std::uint8_t>(8 * (8 - decimals));
  columns.fraction_scale = powers_of_ten[decimals];
  return columns;
}

std::optional<RecordLayout> RecordLayout::of_line(std::string_view line) {
  // load takes the digit bytes in little-endian order, so a big-endian machine learns no layout.
  if constexpr (std::endian::native != std::endian::little) return std::nullopt;
  if (line.size() > longest_line || line.empty() || line.back() != '\n') return std::nullopt;
  std::string_view body = line.substr(0, line.size() - 1);
  if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
  RecordLayout layout;
  layout.length_ = line.size();
  layout.chunks_ = (line.size() + 15) / 16;
  std::array<bool, longest_line> changes{};
  std::size_t at = 0;
  std::size_t previous_end = 0;
  while (true) {
    while (at < body.size() && is_blank(body[at])) ++at;
    if (at == body.size()) break;
    if (layout.fields_ == most_fields) return std::nullopt;
    const bool overflow = body[at] == '%';
    // The whole-number part takes the blanks before the number, but for the
    // one that ends the field before.
    std::size_t start = overflow ? at + 1 : (layout.fields_ == 0 ? 0 : previous_end + 1);
    std::size_t digits_from = overflow ? at + 1 : at;
    if (digits_from < body.size() && body[digits_from] == '-') ++digits_from;
    const std::size_t point = after_digits(body, digits_from);
    if (point == digits_from || point >= body.size() || body[point] != '.') return std::nullopt;
    const std::size_t end = after_digits(body, point + 1);
    if (end < body.size() && !is_blank(body[end])) return std::nullopt;
    const std::size_t decimals = end - point - 1;
    // Keeps the widths within the seven-byte masks of first_bytes and the eight entries of the
    // power tables.
    if (point - start > most_whole_bytes || decimals == 0 || decimals > most_decimals) return std::nullopt;
    // The point stays fixed, while the blanks, signs and digits around it may change.
    for (std::size_t i = start; i < end; ++i) changes[i] = i != point;
    const Columns& columns = layout.columns_[static_cast<std::size_t>(layout.fields_)] =
        Columns::of(static_cast<unsigned>(start), static_cast<unsigned>(point), static_cast<unsigned>(decimals));
    layout.whole_bits_ |= columns.whole_bits;
    layout.start_bits_ |= std::uint64_t{1} << start;
    layout.fraction_bits_ |= ((std::uint64_t{1} << decimals) - 1) << (point + 1);
    ++layout.fields_;
    previous_end = end;
    at = end;
  }
  // read_digits_of handles only two or three fields.
  if (layout.fields_ < 2) return std::nullopt;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (changes[i]) continue;
    // Each unchanging byte must match in later lines, including the LF, the blanks between fields
    // and any '%'. Bytes past the line keep mask zero and are ignored.
    layout.fixed_bytes_[i / 16][i % 16] = static_cast<unsigned char>(line[i]);
    layout.fixed_mask_[i / 16][i % 16] = 0xFF;
  }
  return layout;
}

}  // namespace chart
