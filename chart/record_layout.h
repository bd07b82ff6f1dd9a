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

  // A line's numbers as whole numbers, each with whether a "-" stood before
  // it: ordered as the numbers are and read back into them by value(), the
  // numbers the general reader reads. A reader that only compares them may
  // keep them so. A field whose digits fit in one word is kept as its digit
  // values, the first the highest byte, which order as the number does and
  // cost no conversion; a longer one as the number of its last decimals.
  struct Digits {
    std::array<std::uint64_t, most_fields> magnitude{};
    unsigned minus_fields = 0;  // a bit for each field with a "-"

    bool minus(int field) const { return (minus_fields >> field) & 1u; }
    // Ordered as the values are, -0 equal to 0.
    std::int64_t signed_number(int field) const {
      const auto number = static_cast<std::int64_t>(magnitude[field]);
      return minus(field) ? -number : number;
    }
  };

  // Reads the line at `line` (which has reach bytes readable) into digits
  // when it has this layout. Sixteen bytes at a time are told blank, "-",
  // digit or neither, into a bit for each byte of the line; the fields'
  // forms are then checked on those bits all at once, without a branch for
  // each byte.
  [[gnu::always_inline]] bool read_digits(const char* line, Digits& digits) const {
    switch (chunks_) {
      case 1: return read_digits_of<1>(line, digits);
      case 2: return read_digits_of<2>(line, digits);
      case 3: return read_digits_of<3>(line, digits);
      default: return read_digits_of<4>(line, digits);
    }
  }

  // A field's value as the general reader reads it: below 2^53, the number
  // of its last decimals converts exactly, and one division by an exact
  // power of ten rounds it correctly.
  double value(const Digits& digits, int field) const {
    static constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    const Columns& columns = columns_[field];
    const std::uint64_t magnitude = digits.magnitude[field];
    const std::uint64_t number =
        columns.in_one_word ? eight_digits(__builtin_bswap64(magnitude)) : magnitude;
    const double value = static_cast<double>(static_cast<std::int64_t>(number)) / powers_of_ten[columns.decimals];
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
    std::uint64_t whole_bits = 0;  // a bit for each byte of the whole part, in the line
    std::uint64_t whole_bytes = 0;
    std::uint64_t fraction_bytes = 0;
    std::uint8_t fraction_shift = 0;  // the decimals behind the whole part, in one word
    std::uint8_t whole_shift = 0;     // the digits to the word's end, on their own or in one word
    std::uint8_t alone_fraction_shift = 0;
    std::uint64_t fraction_scale = 1;  // the decimals' power of ten

    static Columns of(unsigned start, unsigned point, unsigned decimals);
  };

  using Bytes16 = unsigned char __attribute__((vector_size(16)));
  static constexpr std::size_t most_chunks = (longest_line + 15) / 16;
  static_assert(reach >= 16 * most_chunks);

  // A bit for each lane of `lanes` (each 0 or all ones), the first lowest.
  static unsigned lane_bits(Bytes16 lanes) {
#if defined(__SSE2__)
    using Chars16 = char __attribute__((vector_size(16)));
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<Chars16>(lanes)));
#else
    unsigned bits = 0;
    for (unsigned lane = 0; lane < 16; ++lane) bits |= static_cast<unsigned>(lanes[lane] >> 7) << lane;
    return bits;
#endif
  }

  // read_digits for a line of `chunks` chunks: the compiler unrolls the
  // chunks, and the fields for each count of them.
  template <std::size_t chunks>
  [[gnu::always_inline]] bool read_digits_of(const char* line, Digits& digits) const {
    return fields_ == 2 ? read_digits_of<chunks, 2>(line, digits) : read_digits_of<chunks, 3>(line, digits);
  }

  template <std::size_t chunks, int fields>
  [[gnu::always_inline]] bool read_digits_of(const char* line, Digits& digits) const {
    // Room behind the line's chunks for a field's eight bytes, which read
    // zeros there.
    Bytes16 values[chunks + 1];
    std::uint64_t digit_bits = 0;
    std::uint64_t blank_bits = 0;
    std::uint64_t minus_bits = 0;
    Bytes16 wrong{};
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
      Bytes16 bytes;
      std::memcpy(&bytes, line + 16 * chunk, sizeof bytes);
      wrong |= (bytes ^ fixed_bytes_[chunk]) & fixed_mask_[chunk];
      const Bytes16 value = bytes - '0';
      const Bytes16 digit = static_cast<Bytes16>(value <= 9);
      values[chunk] = value & digit;
      const unsigned shift = 16 * static_cast<unsigned>(chunk);
      digit_bits |= std::uint64_t{lane_bits(digit)} << shift;
      blank_bits |= std::uint64_t{lane_bits(static_cast<Bytes16>(bytes == ' '))} << shift;
      minus_bits |= std::uint64_t{lane_bits(static_cast<Bytes16>(bytes == '-'))} << shift;
    }
    values[chunks] = Bytes16{};
    if (lane_bits(static_cast<Bytes16>(wrong != 0)) != 0 || !sound_fields(digit_bits, blank_bits, minus_bits)) {
      return false;
    }
    const char* const digit_values = reinterpret_cast<const char*>(values);
    unsigned minus_fields = 0;
    for (int field = 0; field < fields; ++field) {
      digits.magnitude[field] = magnitude_of(digit_values, columns_[field]);
      minus_fields |= static_cast<unsigned>((minus_bits & columns_[field].whole_bits) != 0) << field;
    }
    digits.minus_fields = minus_fields;
    return true;
  }

  // Whether every field, given a bit for each byte of the line that is a
  // digit, a blank or a "-", has its form: in its whole part blanks, then
  // perhaps one "-", then digits up to the point; digits for its decimals.
  // The bytes of a whole part that are not digits must run from its start
  // (adding its start's bit then clears them all and carries into the first
  // digit, or the point, and no further), and a "-" stand last among them.
  bool sound_fields(std::uint64_t digit_bits, std::uint64_t blank_bits, std::uint64_t minus_bits) const {
    const std::uint64_t others = whole_bits_ & ~digit_bits;
    const std::uint64_t past_others = others + start_bits_;
    const std::uint64_t minus = minus_bits & whole_bits_;
    return (digit_bits & fraction_bits_) == fraction_bits_ && (others & past_others) == 0 &&
           (minus & ~(past_others >> 1)) == 0 && (others & ~(blank_bits | minus)) == 0;
  }

  static std::uint64_t load(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }
  // The first `count` bytes (at most 7).
  static std::uint64_t first_bytes(unsigned count) { return (std::uint64_t{1} << (8 * count)) - 1; }
  // Eight digit values, the first the most significant, as a number.
  static std::uint64_t eight_digits(std::uint64_t values) {
    values = (values * 10 + (values >> 8)) & 0x00FF00FF00FF00FFu;
    values = (values * 100 + (values >> 16)) & 0x0000FFFF0000FFFFu;
    return (values * 10000 + (values >> 32)) & 0xFFFFFFFFu;
  }

  // A sound field's magnitude, from the line's digit values (zero for its
  // blanks and sign).
  [[gnu::always_inline]] static std::uint64_t magnitude_of(const char* digit_values, const Columns& columns) {
    const std::uint64_t whole = load(digit_values + columns.start) & columns.whole_bytes;
    const std::uint64_t fraction = load(digit_values + columns.point + 1) & columns.fraction_bytes;
    if (columns.in_one_word) return __builtin_bswap64((whole | (fraction << columns.fraction_shift)) << columns.whole_shift);
    return eight_digits(whole << columns.whole_shift) * columns.fraction_scale +
           eight_digits(fraction << columns.alone_fraction_shift);
  }

  std::size_t length_ = 0;
  std::size_t chunks_ = 0;
  int fields_ = 0;
  std::array<Columns, most_fields> columns_{};
  // A bit for each byte of the line in a whole part, at a field's start, in
  // decimals.
  std::uint64_t whole_bits_ = 0;
  std::uint64_t start_bits_ = 0;
  std::uint64_t fraction_bits_ = 0;
  // The bytes that stand the same in every line of the layout.
  std::array<Bytes16, most_chunks> fixed_bytes_{};
  std::array<Bytes16, most_chunks> fixed_mask_{};
};

}  // namespace chart
