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

  // A line's numbers as whole numbers of their last decimals, each with
  // whether a "-" stood before it: scaled, the numbers the general reader
  // reads. A reader that only compares them may keep them unscaled.
  struct Digits {
    std::array<std::uint64_t, most_fields> magnitude{};
    unsigned minus_fields = 0;  // a bit for each field with a "-"

    bool minus(int field) const { return (minus_fields >> field) & 1u; }
    // Ordered as the scaled values are, -0 equal to 0.
    std::int64_t signed_number(int field) const {
      const auto number = static_cast<std::int64_t>(magnitude[field]);
      return minus(field) ? -number : number;
    }
  };

  // Reads the line at `line` (which has reach bytes readable) into digits
  // when it has this layout.
  bool read_digits(const char* line, Digits& digits) const {
    std::uint64_t wrong = 0;
    for (std::size_t word = 0; word < words_; ++word) {
      wrong |= (load(line + 8 * word) ^ fixed_bytes_[word]) & fixed_mask_[word];
    }
    if (wrong != 0) return false;
    unsigned minus_fields = 0;
    for (int field = 0; field < fields_; ++field) {
      bool negative = false;
      if (!read_field(line, columns_[field], digits.magnitude[field], negative)) return false;
      minus_fields |= static_cast<unsigned>(negative) << field;
    }
    digits.minus_fields = minus_fields;
    return true;
  }

  // A field's value as the general reader reads it: below 2^53, the whole
  // number converts exactly, and one division by an exact power of ten
  // rounds it correctly.
  double value(const Digits& digits, int field) const {
    static constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    const double value =
        static_cast<double>(static_cast<std::int64_t>(digits.magnitude[field])) / powers_of_ten[columns_[field].decimals];
    return digits.minus(field) ? -value : value;
  }

  // Reads the line at `line` (which has reach bytes readable) into values
  // when it has this layout: exactly the numbers the general reader reads.
  bool read(const char* line, double* values) const {
    Digits digits;
    if (!read_digits(line, digits)) return false;
    for (int field = 0; field < fields_; ++field) values[field] = value(digits, field);
    return true;
  }

 private:
  // A field's whole-number part starts at `start` (after any "%"), with its
  // leading blanks and sign; its point stands at `point`. The masks and
  // shifts its reading takes are worked out once, when the layout is learnt.
  struct Columns {
    std::uint8_t start = 0;
    std::uint8_t point = 0;
    std::uint8_t decimals = 0;
    bool in_one_word = false;  // the whole part's bytes and the decimals together
    std::uint64_t whole_bytes = 0;
    std::uint64_t whole_high_bits = 0;
    std::uint64_t fraction_bytes = 0;
    std::uint64_t fraction_high_bits = 0;
    std::uint64_t fraction_high_bits_after_whole = 0;  // in one word
    std::uint8_t fraction_shift = 0;  // the decimals behind the whole part, in one word
    std::uint8_t whole_shift = 0;     // the digits to the word's end, on their own or in one word
    std::uint8_t alone_fraction_shift = 0;
    std::uint64_t fraction_scale = 1;  // the decimals' power of ten

    static Columns of(unsigned start, unsigned point, unsigned decimals);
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
  // The high bit of each byte that is a digit: 0 to 9 once the digits' high
  // nibble is taken off, any other byte above. A byte from 0x80 up may carry
  // into the next and hide its digit, never make one: a hidden digit only
  // sends the line to the general reader.
  static std::uint64_t digit_bytes(std::uint64_t word) {
    const std::uint64_t values = word ^ (0x30 * ones);
    return ~((values + 0x76 * ones) | values) & high_bits;
  }
  // The first `count` bytes (at most 7).
  static std::uint64_t first_bytes(unsigned count) { return (std::uint64_t{1} << (8 * count)) - 1; }
  // Eight digit values, the first the most significant, as a number.
  static std::uint64_t eight_digits(std::uint64_t values) {
    values = (values * 10 + (values >> 8)) & 0x00FF00FF00FF00FFu;
    values = (values * 100 + (values >> 16)) & 0x0000FFFF0000FFFFu;
    return (values * 10000 + (values >> 32)) & 0xFFFFFFFFu;
  }

  [[gnu::always_inline]] static bool read_field(const char* line, const Columns& columns, std::uint64_t& number,
                                                bool& negative) {
    const std::uint64_t whole = load(line + columns.start) & columns.whole_bytes;
    const std::uint64_t fraction = load(line + columns.point + 1) & columns.fraction_bytes;
    if (columns.in_one_word) {
      // The whole part's bytes and the decimals side by side, looked at
      // together.
      const std::uint64_t both = whole | (fraction << columns.fraction_shift);
      const std::uint64_t digits = digit_bytes(both);
      if (!sound_whole_part(both, digits & columns.whole_high_bits, columns.whole_high_bits, negative) ||
          (digits & columns.fraction_high_bits_after_whole) != columns.fraction_high_bits_after_whole) {
        return false;
      }
      number = eight_digits((both & (0x0F * ones) & ((digits >> 7) * 0xFF)) << columns.whole_shift);
      return true;
    }
    const std::uint64_t digits = digit_bytes(whole) & columns.whole_high_bits;
    if (!sound_whole_part(whole, digits, columns.whole_high_bits, negative) ||
        (digit_bytes(fraction) & columns.fraction_high_bits) != columns.fraction_high_bits) {
      return false;
    }
    const std::uint64_t whole_digits = whole & (0x0F * ones) & ((digits >> 7) * 0xFF);
    number = eight_digits(whole_digits << columns.whole_shift) * columns.fraction_scale +
             eight_digits((fraction & (0x0F * ones)) << columns.alone_fraction_shift);
    return true;
  }

  // Whether a whole part (the high bits `part` of its bytes in `word`, those
  // of its digits in `digits`) is blanks, then perhaps a "-" (telling
  // whether in `negative`), then digits up to the point.
  [[gnu::always_inline]] static bool sound_whole_part(std::uint64_t word, std::uint64_t digits, std::uint64_t part,
                                                      bool& negative) {
    const std::uint64_t others = part & ~digits;
    const std::uint64_t minus = zero_bytes(word ^ ('-' * ones)) & part;
    const std::uint64_t blanks = zero_bytes(word ^ (' ' * ones)) & part;
    negative = minus != 0;
    return (blanks | minus | digits) == part && (others & ~(digits - 1)) == 0 && (minus & (minus - 1)) == 0 &&
           (blanks & ~(minus - 1)) == 0;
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
