#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "event_lines/event_line.h"
#include "event_lines/line_reading.h"
#include "tests/desktop.h"
#include "tests/png_file.h"
#include "tests/temp_dir.h"

#ifdef CHARTREC_BINARY

namespace {

using namespace std::chrono_literals;
using event_lines::EventLine;

// The recorder on the virtual clock from a known moment, in UTC, channel 0
// a sine of 1 V and 20 s with an alarm above 500 mV that goes off below
// 400 mV.
std::vector<std::string> recorder(const std::string& keys, const std::vector<std::string>& more = {}) {
  std::vector<std::string> argv{CHARTREC_BINARY, "--display=headless", "--clock=virtual:2026-03-07T10:00:00.00",
                                "--sim=ch0=sine:1:0.05", "--alarm=0:above:500:100", "--keys=" + keys};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

int run(const std::vector<std::string>& argv, const TempDir& dir) {
  desktop::ChildProcess program(argv, {"TZ=UTC0"}, dir.path(""));
  return program.wait(120s).value_or(-1);
}

std::vector<std::string> lines_of(const std::string& text, std::string_view end) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, stop; (stop = text.find(end, at)) != std::string::npos; at = stop + end.size()) {
    lines.push_back(text.substr(at, stop - at));
  }
  return lines;
}

// A data record's time and first reading.
struct Record {
  double time;
  double millivolts;
};

std::vector<Record> records_of(const std::string& data) {
  std::vector<Record> records;
  for (const std::string& line : lines_of(data, "\r\n")) {
    records.push_back({std::stod(line.substr(0, 9)), std::stod(line.substr(9, 10))});
  }
  return records;
}

std::vector<EventLine> events_of(const std::string& text) {
  std::vector<EventLine> events;
  for (const std::string& line : lines_of(text, "\n")) {
    const auto read = event_lines::read_event_line(line);
    EXPECT_TRUE(std::holds_alternative<EventLine>(read)) << "not a sound event line: " << line;
    if (const auto* event = std::get_if<EventLine>(&read)) events.push_back(*event);
  }
  EXPECT_TRUE(text.ends_with('\n'));
  return events;
}

std::string kind(const EventLine& event) { return std::string(event_lines::event_name(event)); }
double elapsed(const EventLine& event) { return event_lines::moment_of(event).elapsed; }
std::size_t record(const EventLine& event) { return static_cast<std::size_t>(event_lines::moment_of(event).record); }

// Marks typed at known moments, the alarm on a sine: the start with its
// time, each mark after the record that was last when it was typed, the
// alarm's changes where the data file's readings cross the thresholds, the
// end; and a data file that the events file leaves as it would be without.
TEST(EventsFileBinary, MarksAlarmsAndEndsOfARecordingOnTheVirtualClock) {
  TempDir dir;
  const std::string keys = "{Enter}run.dat{Enter}{wait 3}1{wait 4}2{wait 40}E{Esc}";
  ASSERT_EQ(run(recorder(keys), dir), 0);
  const std::vector<Record> records = records_of(dir.read("run.dat"));
  const std::vector<EventLine> events = events_of(dir.read("run.dat.events"));
  ASSERT_GE(records.size(), 400u);
  ASSERT_GE(events.size(), 4u);

  const EventLine& start = events.front();
  EXPECT_EQ(kind(start), "start");
  const std::string& time = event_lines::moment_of(start).time;
  EXPECT_TRUE(time.starts_with("2026-03-07T10:00:")) << time;
  EXPECT_TRUE(time.ends_with("+00:00"));
  EXPECT_EQ(record(start), 0u);
  EXPECT_EQ(kind(events.back()), "end");
  EXPECT_EQ(std::get<event_lines::Ended>(events.back()).cause, events::EndCause::exit_key);
  EXPECT_EQ(record(events.back()), records.size());

  std::vector<double> marks;
  bool alarm_on = false;
  std::size_t alarm_changes = 0;
  std::size_t last_change = 0;
  for (const EventLine& event : events) {
    if (kind(event) == "mark") {
      // The mark came after its record and before the next one.
      const std::size_t r = record(event);
      ASSERT_GE(r, 1u);
      EXPECT_LE(records[r - 1].time, elapsed(event));
      if (r < records.size()) {
        EXPECT_GE(records[r].time, elapsed(event));
      }
      marks.push_back(records[r - 1].time);
      EXPECT_EQ(std::get<event_lines::MarkPlaced>(event).mark, static_cast<int>(marks.size()));
    }
    if (kind(event) != "alarm") continue;
    const std::size_t r = record(event);
    ASSERT_GE(r, 1u);
    const events::AlarmChange& change = std::get<event_lines::AlarmChanged>(event).change;
    EXPECT_NE(change.active, alarm_on) << "on and off come in pairs";
    alarm_on = change.active;
    EXPECT_EQ(change.millivolts, static_cast<float>(records[r - 1].millivolts));
    EXPECT_TRUE(alarm_on ? records[r - 1].millivolts > 500.0 : records[r - 1].millivolts <= 400.0);
    // Between two changes no reading would have made one.
    for (std::size_t i = last_change; i + 1 < r; ++i) {
      EXPECT_TRUE(alarm_on ? records[i].millivolts <= 500.0 : records[i].millivolts > 400.0) << "record " << i + 1;
    }
    last_change = r;
    ++alarm_changes;
  }
  // The sine rises past 500 mV twice in 40 s and falls back once between.
  EXPECT_GE(alarm_changes, 3u);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[1] - marks[0], 4.0, 0.2);

  TempDir quiet;
  ASSERT_EQ(run(recorder(keys, {"--events=off"}), quiet), 0);
  EXPECT_EQ(quiet.read("run.dat"), dir.read("run.dat"));
  EXPECT_FALSE(std::filesystem::exists(quiet.path("run.dat.events")));
}

#ifdef CHARTVIEW_BINARY
// The viewer's CSV of a recording whose chart was restarted by an accepted
// hot key between two marks: one recording, its times running on across the
// restart, each record with its wall-clock time from the recording's start,
// and the marks on the records they follow.
TEST(EventsFileBinary, ChartviewsCsvHasWallTimesAndMarksAcrossARestart) {
  TempDir dir;
  ASSERT_EQ(run(recorder("{Enter}run.dat{Enter}{wait 3}1{wait 2}H5{Enter}{wait 2}2{wait 3}E{Esc}"), dir), 0);
  ASSERT_EQ(run({CHARTVIEW_BINARY, "run.dat", "--csv=out.csv"}, dir), 0);
  const std::vector<std::string> rows = lines_of(dir.read("out.csv"), "\n");
  const std::vector<EventLine> events = events_of(dir.read("run.dat.events"));
  ASSERT_GE(rows.size(), 90u);
  EXPECT_EQ(rows[0], "recording,time_s,ch0_mV,wall_time,mark");
  EXPECT_NE(rows[1].find(",2026-03-07T10:00:"), std::string::npos) << rows[1];
  std::vector<std::size_t> marked;
  double last_time = -1.0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i].starts_with("1,")) << rows[i];
    const double time = std::stod(rows[i].substr(2));
    EXPECT_GT(time, last_time) << rows[i];
    if (i > 1) {
      EXPECT_LT(time - last_time, 0.2) << rows[i];
    }
    last_time = time;
    if (!rows[i].ends_with(",")) marked.push_back(i);
  }
  std::vector<std::size_t> told;
  std::vector<std::size_t> restarts;
  for (const EventLine& event : events) {
    if (kind(event) == "mark") told.push_back(record(event));
    if (kind(event) == "restart") restarts.push_back(record(event));
  }
  EXPECT_EQ(marked, told);
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_TRUE(rows[marked[0]].ends_with(",1"));
  EXPECT_TRUE(rows[marked[1]].ends_with(",2"));
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_LT(marked[0], restarts[0]);
  EXPECT_GT(marked[1], restarts[0]);
}

// How many of the chart's rows of column x are yellow, the marks' colour.
int yellow_rows(const Png& png, int x) {
  int count = 0;
  for (int y = 0; y < 400; ++y) {
    const auto [red, green, blue] = png.at(x, y);
    if (red > 200 && green > 200 && blue < 150) ++count;
  }
  return count;
}

// The viewer's picture of the whole recording: a line down the chart in
// each mark's column, where the recording's first to last record span the
// 640 columns; no such line without the events file.
TEST(EventsFileBinary, ChartviewsPictureDrawsTheMarks) {
  TempDir dir;
  ASSERT_EQ(run(recorder("{Enter}run.dat{Enter}{wait 3}1{wait 4}2{wait 3}E{Esc}"), dir), 0);
  ASSERT_EQ(run({CHARTVIEW_BINARY, "run.dat", "--png=marked.png"}, dir), 0);
  dir.write("bare.dat", dir.read("run.dat"));
  ASSERT_EQ(run({CHARTVIEW_BINARY, "bare.dat", "--png=bare.png"}, dir), 0);
  const std::vector<Record> records = records_of(dir.read("run.dat"));
  const double seconds_per_column = (records.back().time - records.front().time) / 639.0;
  std::vector<int> mark_columns;
  for (const EventLine& event : events_of(dir.read("run.dat.events"))) {
    if (kind(event) != "mark") continue;
    mark_columns.push_back(static_cast<int>(std::lround((elapsed(event) - records.front().time) / seconds_per_column)));
  }
  ASSERT_EQ(mark_columns.size(), 2u);
  const auto marked = read_png(dir.path("marked.png"));
  const auto bare = read_png(dir.path("bare.png"));
  ASSERT_TRUE(marked && bare);
  for (int x = 0; x < 640; ++x) {
    const bool mark = std::find(mark_columns.begin(), mark_columns.end(), x) != mark_columns.end();
    // The trace crosses a mark's line and covers a few of its pixels.
    if (mark) {
      EXPECT_GT(yellow_rows(*marked, x), 390) << "column " << x;
    } else {
      EXPECT_LT(yellow_rows(*marked, x), 20) << "column " << x;
    }
    EXPECT_EQ(yellow_rows(*bare, x), 0) << "column " << x;
  }
}
#endif

// Killed outright while alarms come and go many times a second of the
// recording: the events file holds whole lines only.
TEST(EventsFileBinary, AKilledRecorderLeavesWholeLines) {
  TempDir dir;
  desktop::ChildProcess program({CHARTREC_BINARY, "--display=headless", "--clock=virtual", "--sim=ch0=sine:1:3",
                                 "--alarm=0:above:0", "--alarm=0:below:0", "--keys={Enter}run.dat{Enter}{wait 100000}"},
                                {}, dir.path(""));
  ASSERT_TRUE(program.started());
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (dir.read("run.dat.events").size() < 20000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_EQ(kill(program.pid(), SIGKILL), 0);
  EXPECT_EQ(program.wait(20s), 128 + SIGKILL);
  const std::string text = dir.read("run.dat.events");
  ASSERT_GE(text.size(), 20000u);
  const std::vector<EventLine> events = events_of(text);
  EXPECT_EQ(kind(events.front()), "start");
  EXPECT_NE(kind(events.back()), "end");
}

// A termination signal ends the recording as a break does, and the events
// file says it was the signal.
TEST(EventsFileBinary, ATerminationSignalIsTheRecordingsEnd) {
  TempDir dir;
  desktop::ChildProcess program({CHARTREC_BINARY, "--display=headless", "--clock=virtual",
                                 "--keys={Enter}run.dat{Enter}{wait 100000}"},
                                {}, dir.path(""));
  ASSERT_TRUE(program.started());
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (dir.read("run.dat").size() < 21 * 100 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
  EXPECT_EQ(program.wait(20s), 1);
  const std::vector<EventLine> events = events_of(dir.read("run.dat.events"));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(kind(events.back()), "end");
  EXPECT_EQ(std::get<event_lines::Ended>(events.back()).cause, events::EndCause::signal);
  EXPECT_EQ(record(events.back()), records_of(dir.read("run.dat")).size());
}

TEST(EventsFileBinary, ABadAlarmIsAUsageErrorOfOneLine) {
  TempDir dir;
  const auto output = desktop::command_output(
      {"sh", "-c", std::string(CHARTREC_BINARY) + " --display=headless --alarm=2:above:100 2>&1; echo status $?"}, {});
  ASSERT_TRUE(output);
  EXPECT_EQ(lines_of(*output, "\n").size(), 2u) << *output;
  EXPECT_NE(output->find("--alarm"), std::string::npos) << *output;
  EXPECT_TRUE(output->ends_with("status 2\n")) << *output;
}

}  // namespace

#endif
