/*
 * Checks the three entry converters against tables of typed entries, each pairing the raw text
 * with the value or refusal expected. A failing case prints its entry in brackets so leading and
 * trailing blanks show. The tables show text trimmed and split on commas unless quoted, integers
 * rounded and kept to 16 bits, and singles kept to the float range.
 */
#include "console/entry_conversion.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

using console::EntryRefusal;
using console::EntryResult;

// Short names for the two refusals: redo marks entries refused as malformed, overflow those that
// parse but do not fit.
constexpr auto redo = EntryRefusal::redo_from_start;
constexpr auto overflow = EntryRefusal::overflow;

TEST(EntryConversion, TextItems) {
  struct Case {
    std::string entry;
    EntryResult<std::string> expected;
  };
  // An unquoted comma refuses the entry. Inside quotes the comma and inner blanks are kept, and an
  // unclosed quote runs to the end of the entry.
  const Case cases[] = {
      {"", std::string()},
      {"   ", std::string()},
      {"  data.txt  ", std::string("data.txt")},
      {"\t\n x y ", std::string("x y")},
      {"a,b", redo},
      {"a,", redo},
      {"\"a,b\"", std::string("a,b")},
      {"  \" a,b \"   ", std::string(" a,b ")},
      {"\"a\"b", redo},
      {"\"a\",b", redo},
      {"\"open", std::string("open")},
      {"Mixed.Case", std::string("Mixed.Case")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::convert_text_entry(c.entry), c.expected) << '[' << c.entry << ']';
  }
}

TEST(EntryConversion, IntegerEntries) {
  struct Case {
    std::string entry;
    EntryResult<std::int16_t> expected;
  };
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. &HFFFF is read as
  // a 16-bit pattern, so it is -1. 32767.5 rounds to 32768 and overflows. A type suffix is
  // accepted once, and only after a whole number.
  const Case cases[] = {
      {"", std::int16_t{0}},
      {"   ", std::int16_t{0}},
      {"3", std::int16_t{3}},
      {"-1", std::int16_t{-1}},
      {" 1 2 ", std::int16_t{12}},
      {"2.5", std::int16_t{2}},
      {"3.5", std::int16_t{4}},
      {"-2.5", std::int16_t{-2}},
      {"0.4", std::int16_t{0}},
      {"7%", std::int16_t{7}},
      {"7& ", std::int16_t{7}},
      {"7!", std::int16_t{7}},
      {"7#", std::int16_t{7}},
      {"&H1F", std::int16_t{31}},
      {"&HFFFF", std::int16_t{-1}},
      {"1e3", std::int16_t{1000}},
      {"32767", std::int16_t{32767}},
      {"-32768", std::int16_t{-32768}},
      {"32767.5", overflow},
      {"99999", overflow},
      {"-32769", overflow},
      {"1E400", overflow},
      {"12abc", redo},
      {"5,3", redo},
      {"7%%", redo},
      {"2.5%", redo},
      {"abc", redo},
      {"-", redo},
      {".", redo},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::convert_integer_entry(c.entry), c.expected) << '[' << c.entry << ']';
  }
}

TEST(EntryConversion, SingleEntries) {
  struct Case {
    std::string entry;
    EntryResult<float> expected;
  };
  // 1E-39 is below the smallest normal float but is still accepted, so it is compared with the
  // same cast. A D exponent is read as E is.
  const Case cases[] = {
      {"", 0.0f},
      {"0.5", 0.5f},
      {"0.01", 0.01f},
      {"-3", -3.0f},
      {"1E-39", static_cast<float>(1e-39)},
      {"3.4E38", 3.4e38f},
      {"1E39", overflow},
      {"1D400", overflow},
      {"0.5 x", redo},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::convert_single_entry(c.entry), c.expected) << '[' << c.entry << ']';
  }
}

}  // namespace
