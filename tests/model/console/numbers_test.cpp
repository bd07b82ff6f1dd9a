/*
 * Checks the number texts. format_template fills the run of # in a template, with an optional
 * point, from a Number holding an int16, int32, float or double; it marks a field that is too
 * narrow with % and refuses a bad template with an illegal function call fault. reading_text
 * writes OL for an overload, and number_text and hex_text write integers. parse_number and
 * scan_number read the leading number of a text; beyond the double range, parse_number faults with
 * overflow while scan_number sets a flag.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "console/fault.h"
#include "console/numbers.h"

namespace console {
namespace {

struct TemplateCase {
  std::string template_text;
  Number value;
  std::string expected;
};

// Names the variant's alternative in failure messages, since a float and a double of the same
// value can format differently.
std::string describe(const Number& value) {
  return std::visit(
      [](auto n) {
        using T = decltype(n);
        const char* kind = std::is_same_v<T, std::int16_t>   ? "int16 "
                           : std::is_same_v<T, std::int32_t> ? "int32 "
                           : std::is_same_v<T, float>        ? "single "
                                                             : "double ";
        return kind + std::to_string(n);
      },
      value);
}

void expect_formats(const std::vector<TemplateCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(format_template(c.template_text, c.value), c.expected)
        << "template \"" << c.template_text << "\" value " << describe(c.value);
  }
}

TEST(FormatTemplate, FieldsOfTheProgramsGiveTheirListedTexts) {
  // "#######" is one place short for 12345678, so the whole number follows %. -4999.9995f rounds
  // to -5000.000, which still fits, and -5000 in "######.###" leaves one blank before the sign.
  expect_formats({
      {"##.#", 10.0f, "10.0"},
      {"##.#", 18.2f, "18.2"},
      {"#####.##", 0.1f, "    0.10"},
      {"####", std::int16_t{560}, " 560"},
      {"####", std::int16_t{1}, "   1"},
      {"#######", std::int32_t{12345678}, "%12345678"},
      {"#.######", 0.05494505167007446, "0.054945"},
      {"######.###", -5000.0f, " -5000.000"},
      {"#####.###", -4999.9995f, "-5000.000"},
      {"########", 1048575.0f, " 1048575"},
      {"#####.#####", -5.0f, "   -5.00000"},
      {"#####.#####", 0.0000047683716f, "    0.00000"},
      {"#####.##", 100000.0f, "%100000.00"},
  });
}

TEST(FormatTemplate, LiteralTextAroundTheFieldIsKept) {
  expect_formats({
      {"2) Plot Rate                ##.# Hz", 10.0f, "2) Plot Rate                10.0 Hz"},
      {"4) Port Address           ####", std::int16_t{560}, "4) Port Address            560"},
      {"ENTER INTERVAL (MIN #.######)", 0.05494505167007446,
       "ENTER INTERVAL (MIN 0.054945)"},
      {"#######  ", std::int32_t{42}, "     42  "},
      {"lus  FS ######.### mv  ", 5000.0f, "lus  FS   5000.000 mv  "},
      {"#####.## ", 12.5f, "   12.50 "},
  });
}

TEST(FormatTemplate, RoundsAtTheLastDecimalByTheExactBinaryValue) {
  // Floats are rounded at the last decimal shown from their exact binary value: 1234.5675f rounds
  // up to .568, and 9.96f carries into a new integer digit that still fits the four places.
  expect_formats({
      {"#", 2.5f, "3"},
      {"##", -2.5f, "-3"},
      {"########", 1.5f, "       2"},
      {"########", -1.5f, "      -2"},
      {"##.#", 0.25f, " 0.3"},           // an exact half goes away from zero
      {"##.#", 0.15f, " 0.2"},           // stored just above 0.15
      {"##.#", 0.35f, " 0.3"},           // stored just below 0.35
      {"####.###", 1234.5675f, "1234.568"},
      {"##.#", 9.96f, "10.0"},           // the carry adds a digit that still fits
      {"#.##", 0.995, "1.00"},           // 0.99499999999999999555910790149937 as a double
      {"#####.#####", 0.0f, "    0.00000"},
      {"####", std::int16_t{0}, "   0"},
      {"#.#", 0.04f, "0.0"},             // below half a unit of the last decimal
      {"#.#", 0.05f, "0.1"},
  });
}

TEST(FormatTemplate, RealsShowSixteenSignificantDigitsThenZeros) {
  // A double is first cut to sixteen significant digits and then rounded to the template. So 1/3
  // ends in zeros after its sixteenth 3, and 123456789012345678901 becomes 1234567890123457
  // followed by zeros; 1e-9 rounds to zero with eight decimals but shows with nine.
  expect_formats({
      // 0.15 as a double lies below 0.15 but its sixteen digits are 0.15.
      {"#.#", 0.15, "0.2"},
      {"#.####################", 1.0 / 3.0, "0.33333333333333330000"},
      {"######################", 123456789012345678901.0, " 123456789012345700000"},
      // 65537/131072 = 0.50000762939453125 exactly: the seventeenth digit is a
      // half and goes away from zero.
      {"#.################", 65537.0 / 131072.0, "0.5000076293945313"},
      {"#.########", 1e-9, "0.00000000"},
      {"#.#########", 1e-9, "0.000000001"},
  });
}

TEST(FormatTemplate, SparePositionHoldsAZeroBeforeThePoint) {
  // An integer place left free before the point takes a 0, but a minus sign takes it first, so
  // -0.5 in "#.##" gives "-.50". With no integer place, ".##" fits 0.5 but not the 1.00 that 0.999
  // rounds to, nor the sign of -0.5, so both of those get %.
  expect_formats({
      {"#.##", 0.5f, "0.50"},
      {"#####.##", 0.5f, "    0.50"},
      {"#.##", -0.5f, "-.50"},
      {"#####.###", -0.0004f, "   -0.000"},  // a negative that rounds to zero keeps its sign
      {"####", -0.3f, "  -0"},
      {".##", 0.5f, ".50"},
      {".##", 0.999f, "%1.00"},
      {".##", -0.5f, "%-.50"},
  });
}

TEST(FormatTemplate, WidthOverByOneToFourShowsTheWholeNumberAfterPercent) {
  // When the number is one to four places too wide, the full number follows %. 12345 in "##" is
  // three over, 99.96f rounds to 100.0 and is one over, and 123456789.0f shows its float value
  // 123456792.
  expect_formats({
      {"##", std::int16_t{12345}, "%12345"},
      {"##.#", 99.96f, "%100.0"},
      {"##.#", 123.45f, "%123.4"},
      {"#######", 123456789.0f, "%123456792"},
      {"##", std::int16_t{-100}, "%-100"},
      {"####", std::int32_t{-1234567}, "%-1234567"},
  });
}

TEST(FormatTemplate, WidthOverByMoreThanFourShowsTheExponentialForm) {
  // When the number is more than four places too wide, it is shown in the field's own shape with
  // an exponent. "####" keeps a sign place and three digits, so 123456789 becomes 123E+06, and
  // 999999999 rounds to 1000 and carries into 100E+07. Floats and integers use E and doubles use
  // D; a negative takes the leading 0 place, as in "%-.12E+06".
  expect_formats({
      {"####", std::int32_t{123456789}, "% 123E+06"},
      {"####", 123456789.0f, "% 123E+06"},
      {"##.#", 1e10f, "% 1.0E+10"},
      {"##.#", 1e10, "% 1.0D+10"},
      {"####", std::int32_t{-123456789}, "%-123E+06"},
      {"####", std::int32_t{999999999}, "% 100E+07"},  // the rounding carry moves the exponent
      {"#.##", std::int32_t{123456}, "%0.12E+06"},
      {"#.##", std::int32_t{-123456}, "%-.12E+06"},
      {"#", std::int32_t{123456}, "%1E+05"},
      {".##", std::int32_t{123456}, "%.12E+06"},
      {"##.#", 1e200, "% 1.0D+200"},
  });
}

TEST(FormatTemplate, TemplateWithoutAFieldOrWithAnOverlongOneIsRefused) {
  // The field may have at most 24 places counting the point: 25 hashes, or 12 hashes, a point and
  // 12 more, are refused, while 24 hashes, or 11, a point and 12, pass. Text with a point but no #
  // has no field.
  const std::vector<std::string> refused = {
      "", "no field", "a.b", std::string(25, '#'), std::string(12, '#') + "." + std::string(12, '#'),
  };
  for (const auto& t : refused) {
    try {
      format_template(t, 1.0f);
      ADD_FAILURE() << "accepted \"" << t << "\"";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.message(), fault_message::illegal_function_call) << t;
    }
  }
  EXPECT_EQ(format_template(std::string(24, '#'), std::int16_t{7}), std::string(23, ' ') + "7");
  EXPECT_EQ(format_template(std::string(11, '#') + "." + std::string(12, '#'), 0.5f),
            std::string(10, ' ') + "0.500000000000");
}

TEST(FormatTemplate, ValueWithoutAFiniteMagnitudeIsAnOverflow) {
  for (const double v : {INFINITY, -INFINITY, NAN}) {
    try {
      format_template("##.#", v);
      ADD_FAILURE() << "formatted " << v;
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.message(), fault_message::overflow);
    }
  }
}

// A reading shows an overload in its field, where a number would fault,
// and any other value as the template prints it.
TEST(ReadingText, AnOverloadShowsAsOLInTheField) {
  // OL is right-aligned in the field with the sign of an infinity, and NaN shows without a sign.
  // The literal " V" is kept, and a one-place field still shows OL without %.
  const TemplateCase cases[] = {
      {"######.###", INFINITY, "        OL"},
      {"######.###", -INFINITY, "       -OL"},
      {"#####.##### V", static_cast<float>(NAN), "         OL V"},
      {"#", INFINITY, "OL"},
      {"######.###", 1234.5f, "  1234.500"},
  };
  for (const TemplateCase& c : cases) EXPECT_EQ(reading_text(c.template_text, c.value), c.expected) << c.template_text;
}

TEST(IntegerText, DecimalAndHexadecimalDigits) {
  // number_text puts a blank where a minus would go. hex_text drops leading zeros and writes
  // negatives as 16-bit two's complement, so -1 and 65535 both give FFFF.
  EXPECT_EQ(number_text(560), " 560");
  EXPECT_EQ(number_text(0), " 0");
  EXPECT_EQ(number_text(-5), "-5");
  EXPECT_EQ(number_text(-32768), "-32768");
  EXPECT_EQ(number_text(INT32_MIN), "-2147483648");
  EXPECT_EQ(hex_text(0), "0");
  EXPECT_EQ(hex_text(560), "230");
  EXPECT_EQ(hex_text(65535), "FFFF");
  EXPECT_EQ(hex_text(-1), "FFFF");
  EXPECT_EQ(hex_text(-32768), "8000");
  EXPECT_EQ(hex_text(0xABCD), "ABCD");
}

struct ParseCase {
  std::string text;
  double expected;
};

TEST(ParseNumber, ReadsTheLeadingNumberAndIgnoresTheRest) {
  // Blanks, tabs, carriage returns and line feeds inside a number are skipped, so "1 2" reads as
  // 12 and "1 E + 2" as 100. D works as an exponent letter, and an exponent without digits is
  // ignored. A second sign or point ends the number, so "--5" gives 0. "1e-400" underflows to 0,
  // and E5, which has no mantissa, gives 0.
  const std::vector<ParseCase> cases = {
      {"", 0},          {"-", 0},          {".", 0},          {"abc", 0},
      {"12abc", 12},    {"1.2.3", 1.2},    {"5-3", 5},        {"--5", 0},
      {"-.5", -0.5},    {"1e3", 1000},     {"  7 ", 7},       {"1 2", 12},
      {"\t1\r\n2", 12}, {"- 5", -5},       {"+5", 5},         {"1 E + 2", 100},
      {"1D2", 100},     {"2.5e-1", 0.25},  {"1e", 1},         {"1e+", 1},
      {"0.1", 0.1},     {"000.0012", 0.0012}, {"E5", 0},      {"1e-400", 0},
      {"1.7976931348623157E308", DBL_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ParseNumber, RadixForms) {
  const std::vector<ParseCase> cases = {
      {"&H30", 48},        {"&10", 8},          {"&HFFFF", -1},      {"&H1F", 31},
      {"&h1f", 31},        {"&O17", 15},        {"&o177777", -1},    {"&H8000", -32768},
      {"&H10000", 65536},  {"&HFFFFFFFF", 4294967295.0},             {" &H10", 16},
      {"& H10", 0},        {"&H 10", 0},        {"&8", 0},           {"&", 0},
      {"&H1G", 1},         {"-&H10", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ParseNumber, UsesEighteenSignificantDigitsCorrectlyRounded) {
  // 1 + 2^-53 lies halfway between 1 and the next double, at
  // 1.00000000000000011102...: eighteen digits below it round down, the same
  // eighteen digits made larger round up, and a nineteenth digit is ignored.
  EXPECT_EQ(parse_number("1.00000000000000011"), 1.0);
  EXPECT_EQ(parse_number("1.00000000000000012"), 1.0000000000000002);
  EXPECT_EQ(parse_number("1.000000000000000112"), 1.0);
  // Zeros before the first significant digit do not count among the eighteen.
  EXPECT_EQ(parse_number("0." + std::string(25, '0') + "5"), 5e-26);
  // Only eighteen digits are kept, yet the digits after them still set the magnitude, giving e21.
  EXPECT_EQ(parse_number("1234567890123456789012"), 1.23456789012345678e21);
}

TEST(ParseNumber, BeyondTheDoubleRangeIsAnOverflow) {
  // &H100000000 needs more than 32 bits and overflows, unlike &HFFFFFFFF, and an exponent as large
  // as 99999999999 overflows too.
  for (const std::string& text : std::vector<std::string>{"1E400", "-1e400", "1.8e308", std::string(400, '9'), "&H100000000",
                                 "1e99999999999"}) {
    try {
      parse_number(text);
      ADD_FAILURE() << "parsed " << text;
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.message(), fault_message::overflow) << text;
    }
    // scan_number reports the same texts through its overflow flag without throwing.
    EXPECT_TRUE(scan_number(text).overflow) << text;
  }
}

TEST(ScanNumber, TellsWhereTheNumberEndsAndWhatItWas) {
  // length counts the characters taken, including blanks inside the number but not blanks after
  // its last digit, though a text of blanks alone is taken whole. has_digits tells whether any
  // digit was read, and whole turns false once a point or exponent is read.
  struct Case {
    std::string text;
    double value;
    std::size_t length;
    bool has_digits;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"7%", 7, 1, true, true},
      {" 1 2 ,3", 12, 4, true, true},
      {"12 ", 12, 2, true, true},
      {"2.5#", 2.5, 3, true, false},
      {"1e3x", 1000, 3, true, false},
      {"&H1Fz", 31, 4, true, true},
      {"&Hz", 0, 2, false, true},
      {"   ", 0, 3, false, true},
      {"", 0, 0, false, true},
      {"-", 0, 1, false, true},
      {".", 0, 1, false, false},
      {"abc", 0, 0, false, true},
  };
  for (const auto& c : cases) {
    const NumberScan scan = scan_number(c.text);
    EXPECT_EQ(scan.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(scan.length, c.length) << '"' << c.text << '"';
    EXPECT_EQ(scan.has_digits, c.has_digits) << '"' << c.text << '"';
    EXPECT_EQ(scan.whole, c.whole) << '"' << c.text << '"';
    EXPECT_FALSE(scan.overflow) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace console
