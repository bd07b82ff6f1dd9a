#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "chart/data_record.h"
#include "chartrec/data_file.h"
#include "tests/fakes.h"

namespace {

// Half the last decimal a field keeps, or the float's own precision for a
// value written in the exponent form.
double tolerance(double value, int decimals) {
  return std::max(0.5 * std::pow(10.0, -decimals), std::fabs(value) * 1e-6);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "a line without its line end";
  return lines;
}

// What the recorder writes, the viewer reads back: every field at its
// edges, in its own width or in the overflow form, with one or two channels.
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

  const std::vector<std::string> lines = lines_of(t.files.contents("REC.DAT"));
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE('"' + lines[i] + '"');
    if (c.width != 0) {
      EXPECT_EQ(lines[i].size(), c.width);
    }
    const std::optional<chart::DataRecord> read = chart::read_data_record(lines[i]);
    ASSERT_TRUE(read.has_value());
    EXPECT_NEAR(read->elapsed, c.elapsed, tolerance(c.elapsed, 2));
    ASSERT_EQ(read->channels, static_cast<int>(c.millivolts.size()));
    for (int channel = 0; channel < read->channels; ++channel) {
      const float written = c.millivolts[channel];
      EXPECT_NEAR(read->millivolts[channel], written, tolerance(written, 3)) << "channel " << channel;
    }
  }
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
