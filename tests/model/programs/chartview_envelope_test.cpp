/*
 * Checks the min/max pyramid behind the chart viewer, and what the viewer draws from it. An
 * `Envelope` takes one span per reading and keeps levels in which bin j of level k covers readings
 * j*2^k up to (j+1)*2^k. `span` answers for any range of readings. The other tests write data
 * files as text in memory and index them with `Recordings` and a `DataReader` read to the end.
 * They draw with the chartview functions onto a `TestConsole`, then check pixels and text rows.
 * The events log gives the start's settings and the meaning changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <random>
#include <vector>

#include "record_index/data_reader.h"
#include "record_index/envelope.h"
#include "record_index/events_log.h"
#include "record_index/recordings.h"
#include "chartview/view.h"
#include "chart/layout.h"
#include "chartview/view_drawing.h"
#include "tests/fakes.h"
#include "tests/memory_source.h"

namespace {

using record_index::Envelope;
using record_index::Span;

// This gives the expected answer by taking each reading of [first, last) one at a time. It stays
// empty when first equals last.
Span direct_span(const std::vector<float>& readings, std::size_t first, std::size_t last) {
  Span span;
  for (std::size_t i = first; i < last; ++i) span.take({readings[i], readings[i]});
  return span;
}

TEST(ChartviewEnvelope, PyramidBinsAndSpansAgreeWithADirectMinMax) {
  // A fixed seed gives the same readings and ranges on each run.
  std::mt19937 random(627);
  std::uniform_real_distribution<float> reading(-5000.0f, 5000.0f);
  // There are 1037 readings, which is not a power of two, so each level ends with a partial bin
  // that must be left out.
  std::vector<float> readings(1000 + 37);
  Envelope envelope;
  for (float& r : readings) {
    r = reading(random);
    envelope.append({r, r});
  }
  // 2^10 = 1024 fits in 1037 but 2^11 does not, so level 0 and levels 1 to 10 make 11.
  ASSERT_EQ(envelope.level_count(), 11u);
  for (std::size_t k = 1; k < envelope.level_count(); ++k) {
    const std::size_t width = std::size_t{1} << k;
    // Integer division: level 3 has 1037 / 8 = 129 bins, and the last 5 readings fall in no bin of
    // that level.
    ASSERT_EQ(envelope.level(k).size(), readings.size() / width) << k;
    for (std::size_t j = 0; j < envelope.level(k).size(); ++j) {
      const Span expected = direct_span(readings, j * width, (j + 1) * width);
      EXPECT_EQ(envelope.level(k)[j].low, expected.low) << k << " " << j;
      EXPECT_EQ(envelope.level(k)[j].high, expected.high) << k << " " << j;
    }
  }
  // The upper bound is the size itself, so `last` can be the end and empty ranges are drawn too.
  std::uniform_int_distribution<std::size_t> index(0, readings.size());
  for (int trial = 0; trial < 2000; ++trial) {
    std::size_t first = index(random);
    std::size_t last = index(random);
    if (first > last) std::swap(first, last);
    const Span expected = direct_span(readings, first, last);
    const Span found = envelope.span(first, last);
    EXPECT_EQ(found.empty(), first == last);
    if (first == last) continue;
    EXPECT_EQ(found.low, expected.low) << first << ".." << last;
    EXPECT_EQ(found.high, expected.high) << first << ".." << last;
  }
}

// A long flat recording with a single record far off it: zooming in on it
// with the cursor kept on its column, that column reaches its row at every
// step.
TEST(ChartviewEnvelope, ASingleRecordSpikeIsVisibleAtEveryZoom) {
  constexpr std::size_t records = 100000;
  constexpr std::size_t spike = 54321;
  std::string text;
  char line[64];
  for (std::size_t i = 0; i < records; ++i) {
    // Each line holds a time in 0.1 s steps, a flat channel 0, and a channel 1 that is -4000 only
    // at the spike's record.
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", static_cast<double>(i) * 0.1, 0.0,
                  i == spike ? -4000.0 : 0.0);
    text += line;
  }
  MemorySource file(text);
  record_index::Recordings recordings(file);
  record_index::DataReader reader(file, recordings);
  while (reader.behind()) reader.read_step();
  const record_index::Recording& recording = recordings[0];
  ASSERT_EQ(recording.size(), records);
  fakes::TestConsole tc;
  chartview::View view;
  chartview::show_whole(view, recording);
  // This is the row the -4000 mV reading is drawn on.
  const int spike_row = 359;  // -4 V between the start-up full scales
  const int light_cyan = 11;
  int zooms = 0;
  // The loop stops once a zoom no longer changes `seconds_per_column`. Each pass draws the view
  // and checks the spike's pixel.
  for (double before = 0.0; before != view.seconds_per_column; ++zooms) {
    chartview::draw_view(tc.console, recordings, view);
    // The spike's column comes from its record's time, and it must lie on the 640-pixel-wide
    // screen.
    const int x = static_cast<int>(std::lround(chartview::column_of(view, recording.time(spike))));
    ASSERT_GE(x, 0);
    ASSERT_LE(x, 639);
    EXPECT_EQ(tc.console.screen().pixel(x, spike_row), light_cyan) << view.seconds_per_column;
    before = view.seconds_per_column;
    // The next zoom is taken at the cursor, and the cursor is on the spike.
    view.cursor = x;
    chartview::zoom(view, recording, 0.5);
  }
  // Zooming must change the scale more than 12 times before it stops.
  EXPECT_GT(zooms, 12);
}

// A channel that began to measure something else is marked by a line down
// the chart in its trace colour at the change's time, as the recorder drew it.
TEST(ChartviewEnvelope, AMeaningChangeIsALineDownTheChartInTheTraceColour) {
  std::string text;
  char line[64];
  for (int i = 0; i < 100; ++i) {
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", i * 0.1, 0.0, 0.0);
    text += line;
  }
  MemorySource file(text);
  record_index::Recordings recordings(file);
  record_index::DataReader reader(file, recordings);
  while (reader.behind()) reader.read_step();
  // The start lists channels 0 and 1. The meaning change is on channel 1 at 5.0 s, record 50.
  const record_index::EventsLog events = record_index::parse_events_log(
      R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0,"record":0,"format":1,)"
      R"("data_file_bytes_before":0,"settings":{"channels":[0,1]}})" "\n"
      R"({"event":"meaning","elapsed":5.0,"record":50,"channel":1,"scan":51,"quantity":"temperature","unit":"degF"})"
      "\n");
  // An empty warning means the log was read without complaint.
  ASSERT_EQ(events.warning, "");
  fakes::TestConsole tc;
  chartview::View view;
  chartview::show_whole(view, recordings[0]);
  chartview::draw_view(tc.console, recordings, view, &events);
  // This is the column of the change's time. The pixel 20 columns to its right must be off the
  // line.
  const int x = static_cast<int>(std::lround(chartview::column_of(view, 5.0)));
  const int light_cyan = 11;  // channel 1's trace
  const int row = 40;         // far from the traces at 0 mV
  EXPECT_EQ(tc.console.screen().pixel(x, row), light_cyan);
  EXPECT_NE(tc.console.screen().pixel(x + 20, row), light_cyan);
}

// Channel 0 read a pressure sensor scaled into bar (1000 mV: 20 bar), then
// the meter was turned to degrees: the trace is not joined across the
// change, as the recorder's is not, and the cursor's readout and the legend
// are in the meaning at the cursor's record.
TEST(ChartviewEnvelope, AfterAMeaningChangeTheTraceBreaksAndTheCursorReadsTheNewMeaning) {
  std::string text;
  char line[64];
  for (int i = 0; i < 20; ++i) {
    // Channel 0 reads 1000 mV for the records at 0 to 9 s and 25 afterwards. Each line has only
    // one channel.
    std::snprintf(line, sizeof line, "%8.2f %9.3f \r\n", i * 1.0, i < 10 ? 1000.0 : 25.0);
    text += line;
  }
  MemorySource file(text);
  record_index::Recordings recordings(file);
  record_index::DataReader reader(file, recordings);
  while (reader.behind()) reader.read_step();
  // The start scales channel 0 into bar with gain 20, and the change at record 10 switches it to
  // degC.
  const record_index::EventsLog events = record_index::parse_events_log(
      R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0,"record":0,"format":1,)"
      R"("data_file_bytes_before":0,"settings":{"channels":[0],"meanings":[{"channel":0,"quantity":"voltage",)"
      R"("unit":"mV","scale":{"unit":"bar","gain":20,"offset":0}}]}})" "\n"
      R"({"event":"meaning","elapsed":10.0,"record":10,"channel":0,"scan":11,"quantity":"temperature","unit":"degC"})"
      "\n");
  ASSERT_EQ(events.warning, "");
  const record_index::Recording& recording = recordings[0];
  fakes::TestConsole tc;
  chartview::View view;
  chartview::show_whole(view, recording);
  const auto x_of = [&](double t) { return static_cast<int>(std::lround(chartview::column_of(view, t))); };
  // This is ten characters of the readout row, starting at column 4.
  const auto readout = [&] { return tc.row_text(chart::readout_row).substr(4, 10); };
  const auto legend_names = [&](const char* unit) { return tc.row_text(chart::full_scale_row).find(unit); };
  view.cursor = x_of(15.0);
  chartview::draw_view(tc.console, recordings, view, &events);
  // At 15 s the new meaning applies and no scaling is given, so the raw 25 is shown.
  EXPECT_EQ(readout(), "    25.000");
  EXPECT_NE(legend_names("C"), std::string::npos) << tc.row_text(chart::full_scale_row);
  const int trace = chart::trace_colour(0);
  // Every column strictly between the records at 9 s and 10 s, at every chart row, must be free of
  // the trace colour. A joining segment would show there.
  for (int x = x_of(9.0) + 1; x < x_of(10.0); ++x) {
    for (int row = 0; row <= chart::last_chart_row; ++row) {
      ASSERT_NE(tc.console.screen().pixel(x, row), trace) << "joined at column " << x << " row " << row;
    }
  }
  // Before the change the cursor reads the start's scaling.
  view.cursor = x_of(5.0);
  chartview::draw_view(tc.console, recordings, view, &events);
  // Under the start's bar scaling, 1000 mV reads 20.000.
  EXPECT_EQ(readout(), "    20.000");
  EXPECT_NE(legend_names("bar"), std::string::npos) << tc.row_text(chart::full_scale_row);
}

}  // namespace
