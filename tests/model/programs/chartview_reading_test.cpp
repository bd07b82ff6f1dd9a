#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chart/data_record.h"
#include "chartview/csv_export.h"
#include "chartview/data_file.h"
#include "chartview/data_reader.h"
#include "chartview/recordings.h"
#include "tests/temp_dir.h"

namespace {

using Record = chart::DataRecord;
using chartview::Recordings;

TEST(ChartviewRecordLine, ReadsRecordsAndRefusesTheRest) {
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

// What a whole file reads as: the records of each recording and the count of
// lines that were not records.
struct FileReading {
  std::vector<std::vector<double>> times;
  std::vector<int> channels;
  std::int64_t unreadable = 0;
  friend bool operator==(const FileReading&, const FileReading&) = default;
};

FileReading summary(const Recordings& recordings) {
  FileReading reading;
  for (const chartview::Recording& r : recordings.all()) {
    reading.times.push_back(r.time);
    reading.channels.push_back(r.channels);
  }
  reading.unreadable = recordings.unreadable_lines();
  return reading;
}

// The bytes handed over in blocks of the given size.
FileReading read_in_blocks(const std::string& bytes, std::size_t block) {
  Recordings recordings;
  chartview::DataReader reader(recordings);
  for (std::size_t at = 0; at < bytes.size(); at += block) reader.take(std::string_view(bytes).substr(at, block));
  reader.finish();
  return summary(recordings);
}

TEST(ChartviewDataFile, FilesReadTheSameInBlocksOfAnySize) {
  struct Case {
    const char* name;
    std::string bytes;
    FileReading expected;
  };
  const Case cases[] = {
      {"CR LF line ends", "    0.00     1.000 \r\n    0.10     2.000 \r\n", {{{0.0, 0.1}}, {1}, 0}},
      {"LF line ends", "    0.00     1.000     3.000 \n    0.10     2.000     4.000 \n", {{{0.0, 0.1}}, {2}, 0}},
      {"a killed last line", "    0.00     1.000     3.000 \r\n    0.10     2.000 ", {{{0.0}}, {2}, 1}},
      {"a killed last line ending in CR", "    0.00     1.000 \r\n    0.10     2.000 \r", {{{0.0}}, {1}, 1}},
      {"an end-of-file mark and what follows",
       "    0.00     1.000 \r\n\x1a    0.10     2.000 \r\njunk\r\n",
       {{{0.0}}, {1}, 0}},
      {"an end-of-file mark inside a line", "    0.00     1.000 \r\n    0.10  \x1a   2.000 \r\n", {{{0.0}}, {1}, 1}},
      {"garbage lines among records",
       "header\r\n    0.00     1.000 \r\n\r\n    0.10     2.000 \r\n1 2 3 4\r\n",
       {{{0.0, 0.1}}, {1}, 3}},
      {"two recordings appended",
       "    0.00  1.0 \r\n    0.10  1.0 \r\n    0.00  2.0 \r\n    0.10  2.0 \r\n",
       {{{0.0, 0.1}, {0.0, 0.1}}, {1, 1}, 0}},
      {"equal times go on in one recording",
       "    0.10  1.0 \r\n    0.10  1.0 \r\n    0.20  1.0 \r\n",
       {{{0.1, 0.1, 0.2}}, {1}, 0}},
      {"a change in channels starts a recording",
       "    0.00  1.0 \r\n    0.10  1.0  2.0 \r\n",
       {{{0.0}, {0.1}}, {1, 2}, 0}},
      {"nothing at all", "", {{}, {}, 0}},
  };
  for (const Case& c : cases) {
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, c.bytes.size() + 1}) {
      EXPECT_EQ(read_in_blocks(c.bytes, block), c.expected) << c.name << ", blocks of " << block;
    }
  }
}

TEST(ChartviewDataFile, ReadsAFileFromDisk) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += "    " + std::to_string(i) + ".00     1.000     2.000 \r\n";
  dir.write("data.txt", bytes + "    1.00     1.000 \r\n    2.00  ");
  Recordings recordings;
  chartview::read_data_file(dir.path("data.txt"), recordings);
  ASSERT_EQ(recordings.count(), 2u);
  EXPECT_EQ(recordings[0].size(), 3000u);
  EXPECT_EQ(recordings[0].last_time(), 2999.0);
  EXPECT_EQ(recordings[0].reading[1][2999], 2.0f);
  EXPECT_EQ(recordings[1].size(), 1u);
  EXPECT_EQ(recordings.unreadable_lines(), 1);
  EXPECT_THROW(chartview::read_data_file(dir.path("missing.txt"), recordings), std::runtime_error);
}

Recordings read_text(const std::string& bytes) {
  Recordings recordings;
  chartview::DataReader reader(recordings);
  reader.take(bytes);
  reader.finish();
  return recordings;
}

TEST(ChartviewCsv, OneLinePerRecordUnderAHeader) {
  const Recordings recordings = read_text(
      "    0.00  1234.500 \r\n    0.10    -0.125 \r\n"
      "    0.00     1.000  -500.000 \r\n%100000.00     2.000     3.250 \r\n");
  struct Case {
    chartview::Selection selection;
    const char* csv;
  };
  const Case cases[] = {
      {{}, "recording,time_s,ch0_mV,ch1_mV\n1,0,1234.5,\n1,0.1,-0.125,\n2,0,1,-500\n2,100000,2,3.25\n"},
      {{1, {}, {}}, "recording,time_s,ch0_mV\n1,0,1234.5\n1,0.1,-0.125\n"},
      {{2, 1.0, {}}, "recording,time_s,ch0_mV,ch1_mV\n2,100000,2,3.25\n"},
      {{{}, 0.05, 0.1}, "recording,time_s,ch0_mV,ch1_mV\n1,0.1,-0.125,\n"},
      {{3, {}, {}}, "recording,time_s,ch0_mV\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    chartview::write_csv(out, recordings, c.selection);
    EXPECT_EQ(out.str(), c.csv);
  }
}

TEST(ChartviewCsv, AFileThatCannotBeWrittenIsReported) {
  TempDir dir;
  const Recordings recordings = read_text("    0.00  1.0 \r\n");
  chartview::write_csv_file(dir.path("out.csv"), recordings, {});
  EXPECT_EQ(dir.read("out.csv"), "recording,time_s,ch0_mV\n1,0,1\n");
  EXPECT_THROW(chartview::write_csv_file(dir.path("no/such/dir.csv"), recordings, {}), std::runtime_error);
}

}  // namespace
