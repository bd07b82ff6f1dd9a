#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chart/data_record.h"
#include "record_index/blocks.h"
#include "record_index/csv_export.h"
#include "record_index/data_reader.h"
#include "record_index/events_log.h"
#include "record_index/recordings.h"
#include "console/fault.h"
#include "tests/memory_source.h"

namespace {

using record_index::Recordings;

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
  for (const record_index::Recording& r : recordings.all()) {
    std::vector<double> times;
    for (std::size_t i = 0; i < r.size(); ++i) times.push_back(r.time(i));
    reading.times.push_back(times);
    reading.channels.push_back(r.channels);
  }
  reading.unreadable = recordings.unreadable_lines();
  return reading;
}

// The bytes of a file that grows by pieces of the given size, each read as
// it comes.
FileReading read_in_pieces(const std::string& bytes, std::size_t piece) {
  MemorySource file;
  Recordings recordings(file);
  record_index::DataReader reader(file, recordings);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    file.append(std::string_view(bytes).substr(at, piece));
    reader.look();
    while (reader.behind()) reader.read_step();
  }
  reader.finish();
  return summary(recordings);
}

TEST(ChartviewDataFile, FilesReadTheSameInPiecesOfAnySize) {
  struct Case {
    const char* name;
    std::string bytes;
    FileReading expected;
  };
  const std::string too_long(chart::longest_record_line + 1, ' ');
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
      {"a line too long to be a record, whatever it holds",
       "    0.00  1.0 \r\n    0.10  2.0" + too_long + "\r\n    0.20  3.0 \r\n",
       {{{0.0, 0.2}}, {1}, 1}},
      {"a line too long, never ended", "    0.00  1.0 \r\n" + too_long + too_long, {{{0.0}}, {1}, 1}},
      {"nothing at all", "", {{}, {}, 0}},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, c.bytes.size() + 1}) {
      EXPECT_EQ(read_in_pieces(c.bytes, piece), c.expected) << c.name << ", pieces of " << piece;
    }
  }
}

// A file of many blocks, two recordings and garbage between the records,
// read in one go (on two threads) and record by record, reads the same, and
// each record is found again by its number and its time.
TEST(ChartviewDataFile, LargeFilesKeepEveryRecordWithinReach) {
  std::string text;
  char line[64];
  for (int i = 0; i < 40000; ++i) {
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", i * 0.05, (i % 977) * 1.5, -(i % 613) * 0.5);
    text += line;
    if (i % 4999 == 0) text += "garbage\r\n";
  }
  for (int i = 0; i < 3000; ++i) {
    std::snprintf(line, sizeof line, "%%%9.2f %9.3f \r\n", 100000.0 + i, i * 0.25);
    text += line;
  }
  MemorySource file(text);
  Recordings recordings(file);
  record_index::DataReader reader(file, recordings);
  while (reader.behind()) reader.read_step();
  reader.finish();
  EXPECT_EQ(summary(recordings), read_in_pieces(text, 100003));
  ASSERT_EQ(recordings.count(), 2u);
  EXPECT_EQ(recordings.unreadable_lines(), 9);
  const record_index::Recording& first = recordings[0];
  ASSERT_EQ(first.size(), 40000u);
  std::mt19937 random(24);
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t i = std::uniform_int_distribution<std::size_t>(0, first.size() - 1)(random);
    EXPECT_EQ(first.reading(0, i), static_cast<float>(static_cast<double>(i % 977) * 1.5)) << i;
    EXPECT_EQ(first.reading(1, i), static_cast<float>(-(static_cast<double>(i % 613)) * 0.5)) << i;
    EXPECT_EQ(first.first_record_from(first.time(i)), i) << i;
    const std::size_t last = std::uniform_int_distribution<std::size_t>(i, first.size())(random);
    record_index::Span direct;
    for (std::size_t j = i; j < last; ++j) direct.take(first.reading(0, j));
    const record_index::Span found = first.span(0, i, last);
    EXPECT_EQ(found.low, direct.low) << i << ".." << last;
    EXPECT_EQ(found.high, direct.high) << i << ".." << last;
  }
  EXPECT_EQ(recordings[1].time(2999), 102999.0);
  EXPECT_EQ(recordings[1].reading(0, 2999), 749.75f);
}

// However much that is not records lies between two records, a block stays
// quick to read again: the records on either side go into blocks of their
// own, read whole or as the file grows.
TEST(ChartviewDataFile, GarbageBetweenRecordsKeepsBlocksShort) {
  const std::string record = "    1.00     2.000 \r\n";
  const std::string short_lines(1000, 'x');
  std::string text = record;
  for (int i = 0; i < 200; ++i) text += short_lines + "\r\n";
  text += record + std::string(300000, 'y') + "\r\n" + record;
  for (const std::size_t piece : {text.size(), std::size_t{4093}}) {
    MemorySource file;
    Recordings recordings(file);
    record_index::DataReader reader(file, recordings);
    for (std::size_t at = 0; at < text.size(); at += piece) {
      file.append(std::string_view(text).substr(at, piece));
      reader.look();
      while (reader.behind()) reader.read_step();
    }
    ASSERT_EQ(recordings.count(), 1u) << piece;
    EXPECT_EQ(recordings[0].size(), 3u) << piece;
    EXPECT_EQ(recordings.unreadable_lines(), 201) << piece;
    for (const record_index::Block& block : recordings[0].blocks()) {
      EXPECT_LE(block.end - block.offset, record_index::most_block_bytes) << piece;
    }
    EXPECT_EQ(recordings[0].reading(0, 2), 2.0f);
  }
}

// The same bits, so that -0 and 0 differ.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Records read at sight are kept unscaled until their block's summary is
// made: each block's first and last times and its spans are those of its
// records read again one by one, bit for bit. The texts hold the forms that
// path treats apart: a -0 first among equal extremes, readings of more
// digits than a float keeps, negative times, a time that goes back (a new
// recording), equal times, a record of another layout between two of one,
// and lines that are not records inside a run. A block ends only when full
// or where a recording starts.
TEST(ChartviewDataFile, BlocksSummariseTheirRecordsReadOneByOne) {
  std::string many;
  char line[64];
  for (int i = 0; i < 3000; ++i) {
    const double reading = i % 7 == 0 ? 0.0 : 16777.216 + (i % 5) * 0.001 - (i % 3) * 33554.432;
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", i % 1000 * 0.05 - 1.0, i % 11 == 0 ? -0.0 : reading,
                  -reading);
    many += line;
    if (i % 401 == 0) many += "1.5 2.25 3.125\r\n";
    if (i % 397 == 0) many += "noise\r\n";
  }
  const std::string texts[] = {
      "    0.00    -0.000 \r\n    0.05     0.000 \r\n    0.10    -0.000 \r\n",
      "    0.00     1.000 \r\n    0.05    -0.000 \r\n    0.10     0.000 \r\n    0.15     0.000 \r\n",
      "    0.00     5.000 \r\n    0.05     6.000 \r\n    0.10     0.000 \r\n    0.15    -0.000 \r\n",
      "    0.00    -5.000 \r\n    0.05    -6.000 \r\n    0.10    -0.000 \r\n    0.15     0.000 \r\n",
      "   -0.00     5.000 \r\n   -0.05     5.000 \r\n    0.00     5.000 \r\n",
      "    0.10     1.000 \r\n    0.10     1.000 \r\n    0.10     1.000 \r\n    0.00     1.000 \r\n",
      "    1.00 16777.217 \r\n    1.05 16777.216 \r\n    1.10 16777.218 \r\n    0.50     1.000 \r\n",
      "    0.00     1.000 \r\n0.05 -0.0\r\n    0.10    -0.000 \r\n    0.15     0.000 \r\n",
      many,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    const record_index::IndexedLines indexed = record_index::index_lines(text, 0);
    ASSERT_FALSE(indexed.blocks.empty());
    for (std::size_t i = 1; i < indexed.blocks.size(); ++i) {
      const record_index::Block& before = indexed.blocks[i - 1];
      const record_index::Block& block = indexed.blocks[i];
      const std::uint64_t first_line_end = text.find('\n', block.offset) + 1;
      EXPECT_TRUE(!record_index::has_room(before, first_line_end, 1) ||
                  !record_index::continues(before, block.first_time, block.channels))
          << block.offset;
    }
    for (const record_index::Block& block : indexed.blocks) {
      record_index::BlockRecords records;
      record_index::read_block(std::string_view(text).substr(block.offset, block.end - block.offset), block.channels,
                               records);
      ASSERT_EQ(records.time.size(), block.count);
      EXPECT_TRUE(same_bits(block.first_time, records.time.front())) << block.offset;
      EXPECT_TRUE(same_bits(block.last_time, records.time.back())) << block.offset;
      for (int channel = 0; channel < block.channels; ++channel) {
        record_index::Span one_by_one;
        for (const float reading : records.reading[channel]) one_by_one.take(reading);
        EXPECT_TRUE(same_bits(block.span[channel].low, one_by_one.low)) << block.offset << " channel " << channel;
        EXPECT_TRUE(same_bits(block.span[channel].high, one_by_one.high)) << block.offset << " channel " << channel;
      }
    }
  }
}

Recordings read_text(MemorySource& file) {
  Recordings recordings(file);
  record_index::DataReader reader(file, recordings);
  while (reader.behind()) reader.read_step();
  reader.finish();
  return recordings;
}

struct TextSink : console::ByteSink {
  void write(std::string_view bytes) override { text += bytes; }
  std::string text;
};

struct NoStop : record_index::LongWork {
  void step(double) override {}
};

// Fields with more digits than one word holds are kept as their numbers
// until a block's summary is made, the others as their digits: blocks of
// records with both, negative ones, -0 and 0 among them, and a time that goes
// back, summarise as their records read one by one, bit for bit.
TEST(ChartviewDataFile, BlocksOfWideFieldsSummariseTheirRecordsReadOneByOne) {
  std::mt19937 random(43);
  std::uniform_int_distribution<long long> digits(-9999999999999, 9999999999999);
  std::string text;
  char line[96];
  for (int i = 0; i < 3000; ++i) {
    const double wide = i % 13 == 0 ? -0.0 : static_cast<double>(digits(random)) / 1e7;
    const double time = (i % 1700) * 0.5;
    std::snprintf(line, sizeof line, "  %%%15.7f %15.7f %9.3f \r\n", time, i % 17 == 0 ? 0.0 : wide, wide / 1e4);
    text += line;
  }
  const record_index::IndexedLines indexed = record_index::index_lines(text, 0);
  ASSERT_GT(indexed.blocks.size(), 2u);
  EXPECT_EQ(indexed.unreadable_lines, 0);
  std::uint32_t records = 0;
  for (const record_index::Block& block : indexed.blocks) {
    record_index::BlockRecords read;
    record_index::read_block(std::string_view(text).substr(block.offset, block.end - block.offset), block.channels,
                             read);
    ASSERT_EQ(read.time.size(), block.count);
    records += block.count;
    EXPECT_TRUE(same_bits(block.first_time, read.time.front())) << block.offset;
    EXPECT_TRUE(same_bits(block.last_time, read.time.back())) << block.offset;
    for (int channel = 0; channel < block.channels; ++channel) {
      record_index::Span one_by_one;
      for (const float reading : read.reading[channel]) one_by_one.take(reading);
      EXPECT_TRUE(same_bits(block.span[channel].low, one_by_one.low)) << block.offset << " channel " << channel;
      EXPECT_TRUE(same_bits(block.span[channel].high, one_by_one.high)) << block.offset << " channel " << channel;
    }
  }
  EXPECT_EQ(records, 3000u);
}

// Records read from a block that more records joined afterwards are read
// again with them.
TEST(ChartviewDataFile, ABlockReadBeforeItGrewIsReadAgainWhole) {
  MemorySource file;
  Recordings recordings(file);
  record_index::DataReader reader(file, recordings);
  const auto append = [&](int first, int end) {
    char line[64];
    for (int i = first; i < end; ++i) {
      std::snprintf(line, sizeof line, "%8.2f %9.3f \r\n", i * 0.05, i * 1.5);
      file.append(line);
    }
    reader.look();
    while (reader.behind()) reader.read_step();
  };
  append(0, 10);
  ASSERT_EQ(recordings.count(), 1u);
  EXPECT_EQ(recordings[0].reading(0, 9), 13.5f);
  append(10, 20);
  ASSERT_EQ(recordings[0].blocks().size(), 1u);
  ASSERT_EQ(recordings[0].size(), 20u);
  EXPECT_EQ(recordings[0].reading(0, 19), 28.5f);
  EXPECT_EQ(recordings[0].first_record_from(0.95), 19u);
}

// A file of several steps, read whole (each step read while the one before
// is parsed), reads as the same file grown a piece at a time; one that grows
// or is written anew while a step is read ahead reads as its final bytes.
TEST(ChartviewDataFile, StepsReadAheadReadAsTheFileStands) {
  std::string text;
  char line[64];
  for (int i = 0; i < 700000; ++i) {
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", i * 0.05, (i % 977) * 1.5, -(i % 613) * 0.5);
    text += line;
    if (i % 99999 == 0) text += "garbage\r\n";
    if (i == 350000) text += std::string(5000, 'x') + "\r\n";
  }
  ASSERT_GT(text.size(), std::size_t{20} << 20);
  const FileReading whole = [&] {
    MemorySource file(text);
    return summary(read_text(file));
  }();
  EXPECT_EQ(whole, read_in_pieces(text, (std::size_t{1} << 20) + 7));
  ASSERT_EQ(whole.times.size(), 1u);
  EXPECT_EQ(whole.times[0].size(), 700000u);
  EXPECT_EQ(whole.unreadable, 9);

  const std::size_t half = text.rfind('\n', text.size() / 2) + 1;
  MemorySource growing(text.substr(0, half));
  Recordings grown(growing);
  record_index::DataReader reader(growing, grown);
  ASSERT_TRUE(reader.read_step());
  growing.append(std::string_view(text).substr(half));
  reader.look();
  while (reader.behind()) reader.read_step();
  reader.finish();
  EXPECT_EQ(summary(grown), whole);

  MemorySource replaced(text);
  Recordings anew(replaced);
  record_index::DataReader rereader(replaced, anew);
  ASSERT_TRUE(rereader.read_step());
  replaced.replace(text.substr(half));
  EXPECT_TRUE(rereader.look());
  while (rereader.behind()) rereader.read_step();
  rereader.finish();
  MemorySource second_half(text.substr(half));
  EXPECT_EQ(summary(anew), summary(read_text(second_half)));
}

// Two-channel records of one layout, each line its own readings.
std::string two_channel_records(int count) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", i * 0.05, (i % 977) * 1.5, -(i % 613) * 0.5);
    text += line;
  }
  return text;
}

// The mark is found as the lines are indexed, in every line not read at
// sight: one in place of a line's end or of its CR, which leaves the line
// cut short, and one at the file's first byte, before any line has lent its
// layout.
TEST(ChartviewDataFile, AMarkEndsTheDataInPlaceOfAnyByteOfALine) {
  const std::string text = two_channel_records(100000);
  const std::size_t line_bytes = text.size() / 100000;
  struct Case {
    const char* name;
    std::size_t at;
    std::size_t records;
    std::int64_t unreadable;
  };
  const Case cases[] = {
      {"in place of a line end", 60000 * line_bytes - 1, 59999, 1},
      {"in place of a CR", 70000 * line_bytes - 2, 69999, 1},
      {"the first byte", 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::string marked = text;
    marked[c.at] = '\x1a';
    MemorySource file(marked);
    const FileReading whole = summary(read_text(file));
    EXPECT_EQ(whole, read_in_pieces(marked, 100003)) << c.name;
    std::size_t records = 0;
    for (const std::vector<double>& times : whole.times) records += times.size();
    EXPECT_EQ(records, c.records) << c.name;
    EXPECT_EQ(whole.unreadable, c.unreadable) << c.name;
  }
}

// An end-of-file mark inside a step parsed in pieces on every processor,
// within a line or between two: the data ends at it, as it does for a file
// read a little at a time, and the step read ahead is not taken.
TEST(ChartviewDataFile, AMarkInAStepReadInPiecesEndsTheData) {
  const std::string text = two_channel_records(300000);
  const std::size_t line_bytes = text.size() / 300000;
  ASSERT_GT(text.size(), std::size_t{8} << 20) << "more than one step";
  struct Case {
    const char* name;
    std::size_t at;
    std::size_t records;
    std::int64_t unreadable;
  };
  const Case cases[] = {
      {"between lines, in a later piece of the first step", 100000 * line_bytes, 100000, 0},
      {"within a line", 150000 * line_bytes + 12, 150000, 1},
      {"in the second step", 290000 * line_bytes, 290000, 0},
  };
  for (const Case& c : cases) {
    std::string marked = text;
    marked.insert(c.at, 1, '\x1a');
    MemorySource file(marked);
    const FileReading whole = summary(read_text(file));
    EXPECT_EQ(whole, read_in_pieces(marked, 100003)) << c.name;
    ASSERT_EQ(whole.times.size(), 1u) << c.name;
    EXPECT_EQ(whole.times[0].size(), c.records) << c.name;
    EXPECT_EQ(whole.unreadable, c.unreadable) << c.name;
  }
}

TEST(ChartviewCsv, OneLinePerRecordUnderAHeader) {
  MemorySource file(
      "    0.00  1234.500 \r\n    0.10    -0.125 \r\n"
      "    0.00     1.000  -500.000 \r\n%100000.00     2.000     3.250 \r\n");
  const Recordings recordings = read_text(file);
  struct Case {
    record_index::Selection selection;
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
    TextSink out;
    NoStop work;
    record_index::write_csv(out, recordings, c.selection, work);
    EXPECT_EQ(out.text, c.csv);
  }
}

// The mark column holds each mark placed after a record, its note after a
// colon; a note with a comma or a quote stays one field, quoted, its quotes
// doubled.
TEST(ChartviewCsv, MarksWithNotesStayOneFieldEach) {
  MemorySource file("    0.00     1.000 \r\n    0.10     2.000 \r\n    0.20     3.000 \r\n    0.30     4.000 \r\n");
  const Recordings recordings = read_text(file);
  const record_index::EventsLog events = record_index::parse_events_log(
      R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0,"record":0,"format":1,)"
      R"("data_file_bytes_before":0})" "\n"
      R"({"event":"mark","elapsed":0.0,"record":1,"mark":1,"note":"added reagent, 5 ml"})" "\n"
      R"({"event":"mark","elapsed":0.1,"record":2,"mark":2,"note":"door \"B\" opened"})" "\n"
      R"({"event":"mark","elapsed":0.1,"record":2,"mark":3})" "\n"
      R"({"event":"mark","elapsed":0.2,"record":3,"mark":4,"note":"plain \u00b0C"})" "\n");
  ASSERT_EQ(events.warning, "");
  TextSink out;
  NoStop work;
  record_index::write_csv(out, recordings, {}, work, &events);
  EXPECT_EQ(out.text,
            "recording,time_s,ch0_mV,wall_time,mark\n"
            "1,0,1,2026-03-07T10:00:00.00+00:00,\"1: added reagent, 5 ml\"\n"
            "1,0.1,2,2026-03-07T10:00:00.10+00:00,\"2: door \"\"B\"\" opened 3\"\n"
            "1,0.2,3,2026-03-07T10:00:00.20+00:00,4: plain \xc2\xb0" "C\n"
            "1,0.3,4,2026-03-07T10:00:00.30+00:00,\n");
}

// A channel's meaning names its columns: a scaled channel's value (GAIN x
// mV / 1000 + OFFSET) beside its millivolts, a thermometer's numbers under
// their unit. The header holds every recording's columns, by channel, and a
// recording leaves those it has not empty.
TEST(ChartviewCsv, ChannelsAreExportedInTheUnitsTheirStartGives) {
  // Three recordings: a pressure sensor (0 to 5 V as 0 to 100 bar, and an
  // offset of 1) beside a plain channel 1; a thermometer; and no events.
  MemorySource file(
      "    0.00  1234.500  -500.000 \r\n    0.10  2500.000     0.125 \r\n"
      "    0.00    21.375 \r\n    0.10    21.500 \r\n"
      "    0.00     7.000 \r\n");
  const Recordings recordings = read_text(file);
  const std::string start = R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0,"format":1,)";
  const record_index::EventsLog events = record_index::parse_events_log(
      start + R"("record":0,"data_file_bytes_before":0,"settings":{"channels":[0,1],"meanings":[)"
              R"({"channel":0,"quantity":"voltage","unit":"mV","scale":{"unit":"bar","gain":20,"offset":1}}]}})" "\n" +
      start + R"("record":2,"data_file_bytes_before":62,"settings":{"channels":[0],"meanings":[)"
              R"({"channel":0,"quantity":"temperature","unit":"degC"}]}})" "\n");
  ASSERT_EQ(events.warning, "");
  TextSink out;
  NoStop work;
  record_index::write_csv(out, recordings, {}, work, &events);
  EXPECT_EQ(out.text,
            "recording,time_s,ch0_mV,ch0_bar,ch0_degC,ch1_mV,wall_time,mark\n"
            "1,0,1234.5,25.69,,-500,2026-03-07T10:00:00.00+00:00,\n"
            "1,0.1,2500,51,,0.125,2026-03-07T10:00:00.10+00:00,\n"
            "2,0,,,21.375,,2026-03-07T10:00:00.00+00:00,\n"
            "2,0.1,,,21.5,,2026-03-07T10:00:00.10+00:00,\n"
            "3,0,7,,,,,\n");
}

// An export asked to stop stops at its next step, and says so by the throw.
// An overload, in the data file's overflow form, has no number in the
// CSV: its cells are empty, the scaled one too.
TEST(ChartviewCsv, AnOverloadLeavesItsCellsEmpty) {
  MemorySource file("    0.00 % 3402.823E+35  -500.000 \r\n    0.10  2500.000 %-3402.823E+35 \r\n");
  const Recordings recordings = read_text(file);
  const record_index::EventsLog events = record_index::parse_events_log(
      R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0,"format":1,)"
      R"("record":0,"data_file_bytes_before":0,"settings":{"channels":[0,1],"meanings":[)"
      R"({"channel":0,"quantity":"voltage","unit":"mV","scale":{"unit":"bar","gain":20,"offset":1}}]}})" "\n");
  ASSERT_EQ(events.warning, "");
  TextSink out;
  NoStop work;
  record_index::write_csv(out, recordings, {}, work, &events);
  EXPECT_EQ(out.text,
            "recording,time_s,ch0_mV,ch0_bar,ch1_mV,wall_time,mark\n"
            "1,0,,,-500,2026-03-07T10:00:00.00+00:00,\n"
            "1,0.1,2500,51,,2026-03-07T10:00:00.10+00:00,\n");
}

// A meter turned to another range mid-recording: its records from the
// change on are in the new meaning's column, never mixed into the old one.
TEST(ChartviewCsv, AChangeOfMeaningMovesTheReadingsToItsColumn) {
  MemorySource file(
      "    0.00     1.000 \r\n    0.10     2.000 \r\n    0.20    70.000 \r\n    0.30    71.000 \r\n");
  const Recordings recordings = read_text(file);
  const record_index::EventsLog events = record_index::parse_events_log(
      R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0,"format":1,)"
      R"("record":0,"data_file_bytes_before":0,"settings":{"channels":[0]}})" "\n"
      R"({"event":"meaning","elapsed":0.2,"record":2,"channel":0,"scan":3,"quantity":"temperature","unit":"degF"})"
      "\n");
  ASSERT_EQ(events.warning, "");
  struct Case {
    record_index::Selection selection;
    const char* csv;
  };
  const Case cases[] = {
      {{},
       "recording,time_s,ch0_mV,ch0_degF,wall_time,mark\n1,0,1,,2026-03-07T10:00:00.00+00:00,\n"
       "1,0.1,2,,2026-03-07T10:00:00.10+00:00,\n1,0.2,,70,2026-03-07T10:00:00.20+00:00,\n"
       "1,0.3,,71,2026-03-07T10:00:00.30+00:00,\n"},
      {{{}, 0.15, {}},
       "recording,time_s,ch0_degF,wall_time,mark\n1,0.2,70,2026-03-07T10:00:00.20+00:00,\n"
       "1,0.3,71,2026-03-07T10:00:00.30+00:00,\n"},
      {{{}, {}, 0.1},
       "recording,time_s,ch0_mV,wall_time,mark\n1,0,1,2026-03-07T10:00:00.00+00:00,\n"
       "1,0.1,2,2026-03-07T10:00:00.10+00:00,\n"},
  };
  for (const Case& c : cases) {
    TextSink out;
    NoStop work;
    record_index::write_csv(out, recordings, c.selection, work, &events);
    EXPECT_EQ(out.text, c.csv);
  }
}

TEST(ChartviewCsv, StopsWhenTheWorkIsToEnd) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "    " + std::to_string(i) + ".00     1.000 \r\n";
  MemorySource file(text);
  const Recordings recordings = read_text(file);
  struct StopAtOnce : record_index::LongWork {
    void step(double) override { throw console::UserBreak(); }
  } work;
  TextSink out;
  EXPECT_THROW(record_index::write_csv(out, recordings, {}, work), console::UserBreak);
  EXPECT_LT(out.text.size(), text.size());
}

}  // namespace
