#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chart/data_record.h"
#include "chart/record_layout.h"
#include "chartrec/data_file.h"
#include "tests/fakes.h"
#include "tests/record_fields.h"

namespace {

using Record = chart::DataRecord;

TEST(DataRecord, ReadsRecordsAndRefusesTheRest) {
  struct Case {
    const char* line;
    std::optional<Record> record;
  };
  const Case cases[] = {
      {"    1.50  1234.000  -500.000 ", Record{1.5, {1234.0f, -500.0f}, 2}},
      {"    0.00     0.125 ", Record{0.0, {0.125f, 0.0f}, 1}},
      {"   12.34 -5000.000   4999.990 ", Record{12.34, {-5000.0f, 4999.99f}, 2}},
      {"%100000.00  1000.000 ", Record{100000.0, {1000.0f, 0.0f}, 1}},
      {"% 1.0E+10     2.000 ", Record{1e10, {2.0f, 0.0f}, 1}},
      {"%1.0E+10     2.000    -.5", Record{1e10, {2.0f, -0.5f}, 2}},
      {"1.5\t7", Record{1.5, {7.0f, 0.0f}, 1}},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"    1.50 ", std::nullopt},
      {"    1.50  1234.000  -500.000     2.000 ", std::nullopt},
      {"time ch0", std::nullopt},
      {"    1.50  12x4.000 ", std::nullopt},
      {"    1.50  1234.000\r", std::nullopt},
      {"    1.50  inf ", std::nullopt},
      {"    nan  1.0 ", std::nullopt},
      {"    1.50  -  ", std::nullopt},
      {"    1.50  % ", std::nullopt},
      {"    1.50  1E39 ", std::nullopt},
      {"    1.50  1E400 ", std::nullopt},
      {"    1,50  3 ", std::nullopt},
      {"    1.50  12345678901234567890123 ", Record{1.5, {1.2345679e22f, 0.0f}, 1}},
      {"    1.50  5. ", Record{1.5, {5.0f, 0.0f}, 1}},
      {"    .  5 ", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Record> read = chart::read_data_record(c.line);
    ASSERT_EQ(read.has_value(), c.record.has_value()) << '"' << c.line << '"';
    if (!read) continue;
    EXPECT_EQ(read->elapsed, c.record->elapsed) << c.line;
    EXPECT_EQ(read->channels, c.record->channels) << c.line;
    EXPECT_EQ(read->millivolts[0], c.record->millivolts[0]) << c.line;
    EXPECT_EQ(read->millivolts[1], c.record->millivolts[1]) << c.line;
  }
}

// Wherever the reader takes a line, each number is what std::from_chars
// reads, correctly rounded: lines in the recorder's own layout, whose digits
// are read at sight, random ones and each with one byte changed.
TEST(DataRecord, NumbersReadAsFromCharsReadsThem) {
  const auto read_as_from_chars = [](const std::string& line) {
    const std::optional<Record> read = chart::read_data_record(line);
    if (!read) return;
    const std::optional<std::vector<double>> fields = fields_by_from_chars(line);
    ASSERT_TRUE(fields.has_value()) << line;
    ASSERT_EQ(read->channels + 1, static_cast<int>(fields->size())) << line;
    EXPECT_EQ(read->elapsed, (*fields)[0]) << line;
    EXPECT_EQ(std::signbit(read->elapsed), std::signbit((*fields)[0])) << line;
    for (int channel = 0; channel < read->channels; ++channel) {
      EXPECT_EQ(read->millivolts[channel], static_cast<float>((*fields)[channel + 1])) << line;
    }
  };
  for (const char* line : {"    1.50  1234.000  -500.000 ", "    0.00     0.125 ", "   -0.00    -0.000 ",
                           "99999.99 99999.999 -9999.999 ", "    0.05     5.000     0.001 ",
                           " -123.45 -5000.000  4999.990 ", "%100000.00  1000.000 ", "0.1 0.30000000000000004"}) {
    EXPECT_TRUE(chart::read_data_record(line).has_value()) << line;
    read_as_from_chars(line);
  }
  std::mt19937 random(627);
  const std::string alphabet = " -.0123456789%xe\t";
  for (int trial = 0; trial < 20000; ++trial) {
    char line[64];
    const double time = std::uniform_int_distribution<int>(-999999, 9999999)(random) / 100.0;
    const double reading = std::uniform_int_distribution<int>(-9999999, 99999999)(random) / 1000.0;
    if (trial % 2 == 0) {
      std::snprintf(line, sizeof line, "%8.2f %9.3f ", time, reading);
    } else {
      std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f ", time, reading, -reading);
    }
    std::string text = line;
    if (trial % 3 == 0) {
      EXPECT_TRUE(chart::read_data_record(text).has_value()) << text;
    } else {
      text[std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random)] =
          alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    read_as_from_chars(text);
  }
}

// Half the last decimal a field keeps, or the float's own precision for a
// value written in the exponent form.
double tolerance(double value, int decimals) {
  return std::max(0.5 * std::pow(10.0, -decimals), std::fabs(value) * 1e-6);
}

// What the recorder writes, the viewer reads back, line by line as it reads
// a data file: every field at its edges, in its own width or in the overflow
// form, with one or two channels.
TEST(DataRecord, WhatTheRecorderWritesTheViewerReads) {
  struct Case {
    float elapsed;
    std::vector<float> millivolts;
    std::size_t width;  // 0: a field in the overflow form, wider than its template
  };
  const Case cases[] = {
      {0.0f, {0.0f}, 19},
      {0.004f, {0.0001f, -0.0001f}, 29},
      {0.1f, {-0.0f}, 19},
      {1.5f, {-0.0f, -0.0f}, 29},
      {12.34f, {-5000.0f, 4999.9976f}, 29},
      {99999.99f, {99999.99f}, 19},
      {99999.99f, {-9999.999f, 99999.99f}, 29},
      {100000.0f, {1000.0f}, 0},
      {1.0e10f, {2.0f, -0.5f}, 0},
      {3.0f, {100000.5f}, 0},
      {3.0f, {-10000.0f, -99999.5f}, 0},
      {3.0f, {3.4e38f, -3.4e38f}, 0},
  };
  fakes::TestConsole t(fakes::recorder_identity());
  chartrec::DataFile file(t.console);
  file.open("REC.DAT");
  for (const Case& c : cases) {
    file.write_elapsed(c.elapsed);
    for (float millivolts : c.millivolts) file.write_reading(millivolts);
    file.end_record();
  }
  t.console.close_files();

  const std::string text = t.files.contents("REC.DAT");
  struct Line {
    chart::DataRecord record;
    std::string text;
  };
  std::vector<Line> lines;
  int skipped = 0;
  chart::for_each_record(
      text,
      [&](const chart::DataRecord& record, std::size_t start, std::size_t end) {
        lines.push_back({record, text.substr(start, end - start)});
      },
      [&] { ++skipped; });
  EXPECT_EQ(skipped, 0);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Case& c = cases[i];
    const chart::DataRecord& read = lines[i].record;
    SCOPED_TRACE('"' + lines[i].text + '"');
    ASSERT_TRUE(lines[i].text.ends_with("\r\n"));
    if (c.width != 0) {
      EXPECT_EQ(lines[i].text.size(), c.width + 2);
    }
    EXPECT_NEAR(read.elapsed, c.elapsed, tolerance(c.elapsed, 2));
    ASSERT_EQ(read.channels, static_cast<int>(c.millivolts.size()));
    for (int channel = 0; channel < read.channels; ++channel) {
      const float written = c.millivolts[channel];
      EXPECT_NEAR(read.millivolts[channel], written, tolerance(written, 3)) << "channel " << channel;
    }
  }
}

// The records that a text's lines read as: each line's end and its numbers
// (-0 told from 0), or no end and no numbers for a line that is not one.
struct LineReadings {
  std::vector<std::size_t> ends;
  std::vector<double> values;
  friend bool operator==(const LineReadings&, const LineReadings&) = default;
};

void add_reading(LineReadings& readings, const std::optional<Record>& record, std::size_t end) {
  readings.ends.push_back(record ? end : 0);
  if (!record) return;
  readings.values.insert(readings.values.end(), {record->elapsed, double(record->channels)});
  for (int channel = 0; channel < record->channels; ++channel) readings.values.push_back(record->millivolts[channel]);
  readings.values.push_back(std::signbit(record->elapsed) + 2 * std::signbit(record->millivolts[0]) +
                            4 * std::signbit(record->millivolts[1]));
}

LineReadings line_by_line(const std::string& text) {
  LineReadings readings;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    add_reading(readings, chart::record_of_line(std::string_view(text).substr(start, end - start)), end + 1);
  }
  return readings;
}

LineReadings in_one_pass(const std::string& text) {
  LineReadings readings;
  chart::for_each_record(
      text, [&](const Record& record, std::size_t, std::size_t end) { add_reading(readings, record, end); },
      [&] { add_reading(readings, std::nullopt, 0); });
  return readings;
}

// A line of the last record's layout is read at sight: each form it
// reads that way, and each it leaves to the general reader, reads as the
// general reader reads it on its own.
TEST(DataRecord, LinesReadAtSightReadAsTheGeneralReaderReadsThem) {
  struct Case {
    const char* layout;  // the line that lends its layout
    const char* line;
    bool at_sight;
  };
  const Case cases[] = {
      {"    1.50  1234.000 \r\n", "   12.34 -5000.000 \r\n", true},
      {"    1.50  1234.000  -500.000 \r\n", "99999.99     0.001    -0.000 \r\n", true},
      {"    1.50  1234.000 \n", "    0.00    -1.250 \n", true},
      {"%100000.00  1000.000 \r\n", "%549450.55    -0.125 \r\n", true},
      {"%100000.00  1000.000 \r\n", "%  9450.55    -0.125 \r\n", true},
      {"    3.00 %100000.500 \r\n", "    3.05 %-99999.250 \r\n", true},
      {"    1.50     1.000 \r\n", "   -0.05     -.500 \r\n", true},
      {"    1.50     1.000 \r\n", "    1.55      .500 \r\n", true},
      {"1.5 2.25\n", "7.5 0.25\n", true},
      {"    1.50     1.000 \r\n", "    1.55     1.000  \n", false},
      {"    1.50     1.000 \r\n", "    1.55  - 12.000 \r\n", false},
      {"    1.50     1.000 \r\n", "    1.55    --1.000 \r\n", false},
      {"    1.50     1.000 \r\n", "    1.55   -1-1.000 \r\n", false},
      {"    1.50     1.000 \r\n", "    1.55   1 1.000 \r\n", false},
      {"    1.50     1.000 \r\n", "    1.55\t    1.000 \r\n", false},
      {"    1.50     1.000 \r\n", "    1.55  1E+3.000 \r\n", false},
      {"    1.50     1.000 \r\n", "    1.55     1.00x \r\n", false},
      {"    1.50     1.000 \r\n", "    1.55     1.000 \r\r\n", false},
      {"    1.50     1.000 \r\n", "    1.55 \n   1.000 \r\n", false},
      {"    1.50     1.000 \r\n", "    1.55   \xfa\x31\x31.000 \r\n", false},
      {"    1.50     1.000 \r\n", "    1.55     1.\xff\x30\x30 \r\n", false},
      {"    1.50     1.000 \r\n", "   12345     1.000 \r\n", false},
      {"%1.0E+10     2.000 \r\n", "%1.0E+11     3.000 \r\n", false},
      {"12345678.5 1.0\n", "12345678.5 1.0\n", false},
      {"1.12345678 1.0\n", "1.12345678 1.0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("after \"") + c.layout + "\": \"" + c.line + '"');
    const std::optional<chart::RecordLayout> layout = chart::RecordLayout::of_line(c.layout);
    double values[chart::RecordLayout::most_fields];
    std::string padded = c.line;
    padded.resize(chart::RecordLayout::reach);
    EXPECT_EQ(layout && layout->length() == std::strlen(c.line) && layout->read(padded.data(), values), c.at_sight);
    const std::string text = std::string(c.layout) + c.line + c.layout;
    EXPECT_EQ(in_one_pass(text), line_by_line(text));
  }
}

// The reading at sight looks at a line sixteen bytes at a time: lines of one
// to four such chunks, fields whose digits run from one chunk into the next,
// and fields with more digits than one word holds (each kept as its number,
// not its digits) read as the general reader reads them, and a fault on
// either side of a chunk's edge leaves the line to the general reader.
TEST(DataRecord, LinesOfOneToFourChunksReadAtSightAsTheGeneralReaderReadsThem) {
  struct Case {
    const char* layout;
    const char* line;
    bool at_sight;
  };
  const char* const wide = "  %1234567.1234567 -234567.1234567 1234567.1234567 \r\n";
  const Case cases[] = {
      {"  1.50   2.125 \n", "-99.99 -99.999 \n", true},
      {"   1.50   2.125 \n", "-999.99 -99.999 \n", true},
      {"   1.50   2.125 \n", "   1.50   2.1250\n", false},
      {wide, "  %   -567.0000001    -567.7654321 9999999.9999999 \r\n", true},
      {wide, "  %9999999.9999999 -999999.0000000       0.0000009 \r\n", true},
      {wide, "  %     -0.0000000      -0.0000000      -0.0000000 \r\n", true},
      {wide, "  %1234567.12345x7 -234567.1234567 1234567.1234567 \r\n", false},
      {wide, "  %1234567.1234567 -234567.123456x 1234567.1234567 \r\n", false},
      {wide, "  %1234567.1234567 -234567.1234567 -1 2345.1234567 \r\n", false},
      {wide, "  %1234567.1234567 -234567.1234567 1234567.123456- \r\n", false},
      {wide, "  %1234567.1234567 -234567.1234567 1234567.1234567 \n\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("after \"") + c.layout + "\": \"" + c.line + '"');
    const std::optional<chart::RecordLayout> layout = chart::RecordLayout::of_line(c.layout);
    ASSERT_TRUE(layout.has_value());
    double values[chart::RecordLayout::most_fields];
    std::string padded = c.line;
    padded.resize(chart::RecordLayout::reach);
    EXPECT_EQ(layout->length() == std::strlen(c.line) && layout->read(padded.data(), values), c.at_sight);
    const std::string text = std::string(c.layout) + c.line + c.layout;
    EXPECT_EQ(in_one_pass(text), line_by_line(text));
  }
}

// Records in the recorder's layout, with any byte changed now and then (a
// line end among them), one channel or two, in their own width or the
// overflow form: one pass over the whole text, most of it read at sight,
// reads each line as the general reader reads it alone.
TEST(DataRecord, ATextReadInOnePassReadsAsItsLinesOneByOne) {
  std::mt19937 random(43);
  const std::string alphabet = " -.0123456789%e\t\r\n\xfa\xff";
  std::string text;
  for (int i = 0; i < 40000; ++i) {
    char line[96];
    const double time = std::uniform_int_distribution<int>(-99999, 99999999)(random) / 100.0;
    const double reading = std::uniform_int_distribution<int>(-99999999, 99999999)(random) / 1000.0;
    const bool overflow = time > 99999.99;
    const char* form = i % 5000 < 2500 ? (overflow ? "%%%.2f %9.3f \r\n" : "%8.2f %9.3f \r\n")
                                       : (overflow ? "%%%.2f %9.3f %9.3f \n" : "%8.2f %9.3f %9.3f \n");
    std::snprintf(line, sizeof line, form, time, reading, -reading / 7);
    std::string record = line;
    if (i % 7 == 0) {
      record[std::uniform_int_distribution<std::size_t>(0, record.size() - 1)(random)] =
          alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    text += record;
  }
  EXPECT_EQ(in_one_pass(text), line_by_line(text));
}

// Without a data file the recorder writes nothing, and no file appears.
TEST(DataRecord, NoFileNoRecord) {
  fakes::TestConsole t(fakes::recorder_identity());
  chartrec::DataFile file(t.console);
  file.open("");
  file.write_elapsed(1.0f);
  file.write_reading(2.0f);
  file.end_record();
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(t.files.opens, 0);
}

}  // namespace
