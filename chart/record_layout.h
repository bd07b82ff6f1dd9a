#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace chart {

// The columns of a record's line as the recorder writes it: each field
// right-aligned in its own width, so that line after line the blanks, the
// decimal points and the line end stand in the same columns and only the
// digits, the leading blanks and the signs change. Learnt from one line
// that the general reader took as a record, it reads the lines of the same
// shape at sight, eight bytes at a time; any other line is left to the
// general reader, which reads every number the same.
class RecordLayout {
 public:
  static constexpr int most_fields = 3;
  // A line longer than this is not learnt.
  static constexpr std::size_t longest_line = 64;
  // Bytes a reading at sight may look at from a line's start: a line with
  // fewer bytes after its start in memory is read from a padded copy.
  static constexpr std::size_t reach = longest_line + 16;

  // The layout of one whole line (its LF included), which must be a record;
  // none when its fields do not all have the plain form (blanks, perhaps "%"
  // or "-", whole digits, a point, 1 to 7 decimals), its line is too long,
  // or the machine keeps words with their high byte first.
  static std::optional<RecordLayout> of_line(std::string_view line);

  // The line's length, its LF included.
  std::size_t length() const { return length_; }
  int fields() const { return fields_; }

  // Reads the line at `line` (which has reach bytes readable) into values
  // when it has this layout: exactly the numbers the general reader reads.
  bool read(const char* line, double* values) const {
    std::uint64_t wrong = 0;
    for (std::size_t word = 0; word < words_; ++word) {
      wrong |= (load(line + 8 * word) ^ fixed_bytes_[word]) & fixed_mask_[word];
    }
    if (wrong != 0) return false;
    for (int field = 0; field < fields_; ++field) {
      if (!read_field(line, columns_[field], values[field])) return false;
    }
    return true;
  }

 private:
  // A field's whole-number part starts at `start` (after any "%"), with its
  // leading blanks and sign; its point stands at `point`.
  struct Columns {
    std::uint8_t start = 0;
    std::uint8_t point = 0;
    std::uint8_t decimals = 0;
  };

  static constexpr std::uint64_t ones = 0x0101010101010101u;
  static constexpr std::uint64_t high_bits = 0x8080808080808080u;

  static std::uint64_t load(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }
  // The high bit of each byte that is zero.
  static std::uint64_t zero_bytes(std::uint64_t word) {
    const std::uint64_t low7 = ~high_bits;
    return ~(((word & low7) + low7) | word | low7);
  }
  // The high bit of each byte that is a digit. A byte from 0xFA up may
  // carry into the next and hide its digit, never make one: a hidden digit
  // only sends the line to the general reader.
  static std::uint64_t digit_bytes(std::uint64_t word) {
    const std::uint64_t tens = 0xF0 * ones;
    const std::uint64_t three = 0x30 * ones;
    return zero_bytes(((word & tens) ^ three) | (((word + 6 * ones) & tens) ^ three));
  }
  // The first `count` bytes (at most 7), whole or their high bits.
  static std::uint64_t first_bytes(unsigned count) { return (std::uint64_t{1} << (8 * count)) - 1; }
  // Eight digit values, the first the most significant, as a number.
  static std::uint64_t eight_digits(std::uint64_t values) {
    values = (values * 10 + (values >> 8)) & 0x00FF00FF00FF00FFu;
    values = (values * 100 + (values >> 16)) & 0x0000FFFF0000FFFFu;
    return (values * 10000 + (values >> 32)) & 0xFFFFFFFFu;
  }
  // The digits among the first `count` bytes of word (the rest zeroed), as
  // a number.
  static std::uint64_t number_of(std::uint64_t word, std::uint64_t digits, unsigned count) {
    return eight_digits((word & (0x0F * ones) & digits) << (8 * (8 - count)));
  }

  static bool read_field(const char* line, const Columns& columns, double& value) {
    static constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    static constexpr std::uint64_t integer_powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    const unsigned width = columns.point - columns.start;
    const std::uint64_t whole = load(line + columns.start);
    const std::uint64_t part = first_bytes(width) & high_bits;
    // Blanks, then perhaps a "-", then digits up to the point.
    const std::uint64_t not_digits = part & ~digit_bytes(whole);
    // The bytes before the digits: the byte above the part's last non-digit.
    const unsigned prefix = static_cast<unsigned>(63 - std::countl_zero((not_digits << 8) | 0x80)) / 8;
    const std::uint64_t prefix_bits = first_bytes(prefix) & high_bits;
    const std::uint64_t sign = zero_bytes(whole ^ ('-' * ones)) & ((std::uint64_t{0x80} << (8 * prefix)) >> 8);
    if (((zero_bytes(whole ^ (' ' * ones)) | sign) & prefix_bits) != prefix_bits) return false;
    const std::uint64_t decimals_word = load(line + columns.point + 1);
    const std::uint64_t decimal_bits = first_bytes(columns.decimals) & high_bits;
    if ((digit_bytes(decimals_word) & decimal_bits) != decimal_bits) return false;
    const std::uint64_t integer = number_of(whole, first_bytes(width) & ~first_bytes(prefix), width);
    const std::uint64_t fraction = number_of(decimals_word, first_bytes(columns.decimals), columns.decimals);
    value = static_cast<double>(integer * integer_powers[columns.decimals] + fraction) /
            powers_of_ten[columns.decimals];
    if (sign != 0) value = -value;
    return true;
  }

  static constexpr std::size_t most_words = longest_line / 8;

  std::size_t length_ = 0;
  std::size_t words_ = 0;
  int fields_ = 0;
  std::array<Columns, most_fields> columns_{};
  std::array<std::uint64_t, most_words> fixed_bytes_{};
  std::array<std::uint64_t, most_words> fixed_mask_{};
};

}  // namespace chart
