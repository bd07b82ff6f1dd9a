/*
 * Runs complete recordings in ChartrecRun with channels simulated from the wiring string on the
 * virtual clock, then checks the data file, the port writes to the card, the rows under the chart
 * and the chart's pixels. Each record is a 9-character time field followed by one 10-character
 * reading per channel, each field ending in a blank. Shown scan counts come from row 29 and the
 * missed-data warning from row 30. Where a key script cannot reach a state, ChartrecMachine drives
 * a Recorder directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "chartrec/recorder.h"
#include "chartrec/scan_scheduler.h"
#include "tests/chartrec_scenario.h"

namespace {

using chartrec_testing::ChartrecMachine;
using chartrec_testing::ChartrecRun;
using chartrec_testing::End;
using chartrec_testing::records;
using chartrec_testing::start_keys;

// Equal to the menu's start-up port address.
constexpr std::uint16_t base = 560;

// atof stops at the field's trailing blank, so "    0.00 " gives 0.0.
double time_field(const std::string& record) { return std::atof(record.substr(0, 9).c_str()); }

// Reads the number after the 6 characters of "SCAN #".
int shown_scan_count(const ChartrecRun& run) { return std::atoi(run.row(29).substr(6, 7).c_str()); }

TEST(ChartrecRecording, SineAtTheStartUpIntervalForOneMinute) {
  ChartrecRun run(start_keys() + "{wait 65}", "ch0=sine:2:0.5");
  ASSERT_EQ(run.end, End::user_break);
  const std::vector<std::string> lines = records(run.data_file());
  const int count = shown_scan_count(run);
  // Every scan counted on screen must be one record in the file.
  ASSERT_EQ(static_cast<int>(lines.size()), count);
  // More than 638 scans means the sweep has wrapped, which the pen checks below rely on.
  ASSERT_GT(count, 638);
  EXPECT_EQ(run.data_file().substr(run.data_file().size() - 2), "\r\n");
  EXPECT_EQ(lines[0].substr(0, 9), "    0.00 ");
  double lowest = 0.0;
  double highest = 0.0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    // 19 = 9 characters of time plus 10 of one reading.
    ASSERT_EQ(line.size(), 19u) << n;
    EXPECT_EQ(line[8], ' ');
    EXPECT_EQ(line[18], ' ');
    // Record n belongs at 0.1 * n seconds; for example, record 10 stamped 1.00 is 0 late. Only a
    // small early margin and up to 0.015 s late are allowed.
    const double late = time_field(line) - 0.1 * static_cast<double>(n);
    EXPECT_TRUE(late > -0.001 && late < 0.015) << line;
    const double millivolts = std::atof(line.substr(9).c_str());
    lowest = std::min(lowest, millivolts);
    highest = std::max(highest, millivolts);
  }
  // Both halves of the wave must reach past 1900 mV.
  EXPECT_LT(lowest, -1900.0);
  EXPECT_GT(highest, 1900.0);
  // A blank row 30 means no scan was late enough to be reported.
  EXPECT_EQ(run.row(30), std::string(80, ' '));

  // The sweep wrapped once: scan 639 went to column 2 again, and the pen now
  // stands at column count - 637 with the erased column and the cursor ahead.
  const int pen = count - 637;
  // With count 650 the pen is at 663 - 650 = 13: column 15 is the cursor, 400 rows of colour 1,
  // column 14 has no trace, and columns 13 and 16 show the new and the old sweep.
  EXPECT_EQ(run.rows_in_colour(pen + 2, 1).size(), 400u);
  EXPECT_TRUE(run.rows_in_colour(pen + 1, 10).empty());
  EXPECT_FALSE(run.rows_in_colour(pen, 10).empty());
  EXPECT_FALSE(run.rows_in_colour(pen + 3, 10).empty());
  // Columns 1 and 2 were blanked at the wrap: column 2 holds only the new
  // sweep's trace, one unbroken run of rows.
  const std::vector<int> second_column = run.rows_in_colour(2, 10);
  ASSERT_FALSE(second_column.empty());
  // If the column is unbroken, last minus first plus one equals the number of rows.
  EXPECT_EQ(second_column.back() - second_column.front() + 1, static_cast<int>(second_column.size()));
  // Erased grid columns got their dots back; the trace may cover one.
  for (int x : {100, 300, 600}) {
    const std::vector<int> dots = run.rows_in_colour(x, 15);
    EXPECT_GE(dots.size(), 9u) << x;
    // Grid dots fall every 40 rows.
    for (int y : dots) EXPECT_EQ(y % 40, 0) << x;
  }
}

// Where nobody watches, virtual time jumps to the moments that the
// program's waits name: the run is still the one that stepping through every
// hundredth gives, to the byte, the pixel and the microsecond. The runs end
// in the recording, across midnight, as the script runs out or breaks.
TEST(ChartrecRecording, JumpingToTheMomentsWaitsNameGivesTheRunThatSteppingGives) {
  const std::string scripts[] = {
      start_keys() + "{wait 12}H5{Enter}{wait 3.33}VX{Enter}{wait 0.07}",
      // Appended rather than prefixed: a one-letter literal in front makes
      // some compilers warn of an overlapping copy that cannot happen.
      std::string("1").append(start_keys()) + "{wait 9}{Ctrl+NumLock}{wait 2}x{wait 5.5}P{Enter}{wait 1}",
      "20.37{Enter}" + start_keys() + "{wait 20}{Ctrl+Break}",
  };
  // Five seconds before midnight, so every script crosses it.
  const console::DateTime before_midnight{1994, 3, 7, 23, 59, 55, 0};
  for (const std::string& keys : scripts) {
    // A watched run steps every hundredth, while an unwatched one jumps to the waits.
    ChartrecRun stepped(keys, "ch0=sine:2:0.5,ch1=noise:0.3", before_midnight, {.watched = true});
    ChartrecRun jumped(keys, "ch0=sine:2:0.5,ch1=noise:0.3", before_midnight);
    EXPECT_EQ(jumped.end, stepped.end) << keys;
    EXPECT_GT(records(stepped.data_file()).size(), 40u) << keys;
    EXPECT_EQ(jumped.data_file(), stepped.data_file()) << keys;
    EXPECT_EQ(jumped.clock.seconds_since_start(), stepped.clock.seconds_since_start()) << keys;
    ASSERT_EQ(jumped.screen().mode(), stepped.screen().mode()) << keys;
    for (int r = 1; r <= jumped.screen().rows(); ++r) EXPECT_EQ(jumped.row(r), stepped.row(r)) << keys << " row " << r;
    const console::Screen& jumped_chart = jumped.console.final_screen();
    const console::Screen& stepped_chart = stepped.console.final_screen();
    ASSERT_EQ(jumped_chart.mode(), console::ScreenMode::chart) << keys;
    // ASSERT stops at the first pixel that differs instead of reporting thousands.
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) ASSERT_EQ(jumped_chart.pixel(x, y), stepped_chart.pixel(x, y)) << keys << " at " << x << "," << y;
    }
    EXPECT_GT(jumped.host.jumps_asked, 0) << keys;
    // Fewer than a third as many jumps as stepped waits shows that jumping skips most of the time.
    EXPECT_LT(jumped.host.jumps_asked * 3, stepped.host.steps_waited) << keys;
  }
}

TEST(ChartrecRecording, TwoChannelsAlternateTheMultiplexerAndReadChannelZeroFirst) {
  // Appended, not prepended: GCC 12 takes "1" + keys for an overlapping copy.
  ChartrecRun run(std::string("1").append(start_keys()) + "{wait 2}", "ch0=dc:1.25,ch1=dc:-0.625");
  const std::vector<int> writes = run.ports.writes_to(base);
  // The first eight writes set the card up; after that each scan writes 144 then 128, so even
  // indices hold 144.
  const std::vector<int> set_up = {128, 176, 240, 176, 160, 224, 160, 128};
  ASSERT_GT(writes.size(), set_up.size() + 6);
  EXPECT_EQ(std::vector<int>(writes.begin(), writes.begin() + 8), set_up);
  for (std::size_t i = set_up.size(); i < writes.size(); ++i) EXPECT_EQ(writes[i], i % 2 == 0 ? 144 : 128) << i;

  const std::vector<std::string> lines = records(run.data_file());
  ASSERT_GE(lines.size(), 3u);
  for (const std::string& line : lines) {
    ASSERT_EQ(line.size(), 29u);
    // 1.25 V and -0.625 V are recorded as millivolts; 29 = 9 + 10 + 10.
    EXPECT_EQ(line.substr(9), " 1250.000  -625.000 ");
  }
  EXPECT_EQ(run.row(27).substr(0, 28), "0=    1250.000  1=  -625.000");
  EXPECT_EQ(run.colour(27, 14), 10);
  EXPECT_EQ(run.colour(27, 28), 11);
  EXPECT_EQ(run.rows_in_colour(2, 10), std::vector<int>{150});
  EXPECT_EQ(run.rows_in_colour(2, 11), std::vector<int>{224});
  // Two settle times of 0.15 s in every scan: a 0.1 s interval falls behind.
  EXPECT_EQ(run.row(30).substr(34, 11), "DATA MISSED");
}

TEST(ChartrecRecording, OnlyChannelOneIsReadWithoutSwitching) {
  // "01" turns channel 0 off and channel 1 on; with one channel, set-up is the only writing and it
  // ends on 144.
  ChartrecRun run("01" + start_keys() + "{wait 1}", "ch0=dc:1.25,ch1=dc:-0.625");
  const std::vector<int> writes = run.ports.writes_to(base);
  EXPECT_EQ(writes.back(), 144);
  EXPECT_EQ(writes.size(), 8u);
  const std::vector<std::string> lines = records(run.data_file());
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(9), " -625.000 ");
  EXPECT_EQ(run.rows_in_colour(2, 11), std::vector<int>{224});
  EXPECT_EQ(run.row(27).substr(18, 10), "  -625.000");
}

TEST(ChartrecRecording, ScansOverdueAfterALongPromptAreTakenBackToBack) {
  // While P's prompt waits for 30 s no scans are taken; after Enter the overdue ones run back to
  // back.
  ChartrecRun run(start_keys() + "{wait 1}P{wait 30}{Enter}{wait 1}");
  const std::vector<std::string> lines = records(run.data_file());
  int missed = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    // A record stamped more than two intervals past its place counts as missed, about 300 in 30 s
    // at 0.1 s.
    if (time_field(lines[n]) > 0.1 * static_cast<double>(n + 2) + 1e-6) ++missed;
  }
  EXPECT_GT(missed, 280);
  EXPECT_LT(missed, 320);
  const double last = time_field(lines.back());
  // The last record's time within 0.15 s of 0.1 * (size - 1) shows that the back-to-back scans
  // filled the gap.
  EXPECT_NEAR(0.1 * static_cast<double>(lines.size() - 1), last, 0.15);
  EXPECT_GT(last, 31.0);
  // 34 blanks put the warning at column 35, drawn in colour 15.
  EXPECT_EQ(run.row(30), std::string(34, ' ') + "DATA MISSED" + std::string(35, ' '));
  EXPECT_EQ(run.colour(30, 35), 15);
}

TEST(ChartrecRecording, ScanLessThanTwoIntervalsLateIsNotReported) {
  // A 0.17 s prompt delays one scan by between 0.1 and 0.2 s, which stays under two intervals.
  ChartrecRun run(start_keys() + "{wait 1}P{wait 0.17}{Enter}{wait 0.5}");
  const std::vector<std::string> lines = records(run.data_file());
  double latest = 0.0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    latest = std::max(latest, time_field(lines[n]) - 0.1 * static_cast<double>(n));
  }
  EXPECT_GT(latest, 0.1);
  EXPECT_LT(latest, 0.2);
  EXPECT_EQ(run.row(30), std::string(80, ' '));
}

TEST(ChartrecRecording, NegativeIntervalTakesNoFurtherScansButKeysStillWork) {
  // At most the first scan is taken; E still ends the chart and the menu shows the negative
  // interval.
  ChartrecRun run("2-0.1{Enter}" + start_keys() + "{wait 2}E");
  EXPECT_LE(records(run.data_file()).size(), 1u);
  EXPECT_EQ(run.screen().mode(), console::ScreenMode::text);
  EXPECT_EQ(run.row(14).substr(19, 41), "2) Plot Interval            -0.10 seconds");
}

TEST(ChartrecRecording, FileNameTheSystemRefusesEndsTheProgram) {
  // start_keys passes "a*b" as the file name, and refusing it ends the run with a fault.
  ChartrecRun run(start_keys("a*b"));
  EXPECT_EQ(run.end, End::fault);
  EXPECT_EQ(run.fault_message, "Bad file name");
}

TEST(ChartrecRecording, ScanCountBeyondItsRangeIsAnOverflow) {
  // A tiny interval makes scans come back to back, so two scans carry scan_count from max - 1 to
  // max and then overflow.
  ChartrecMachine machine("{wait 1}");
  chartrec::Recorder r(machine.console, machine.ports, events::no_listener());
  r.settings.plot_interval = 1e-12f;
  r.scan_count = std::numeric_limits<std::int32_t>::max() - 1;
  machine.run([&] { chartrec::start_chart(r); });
  EXPECT_EQ(machine.end, End::fault);
  EXPECT_EQ(machine.fault_message, "Overflow");
  EXPECT_EQ(r.scan_count, std::numeric_limits<std::int32_t>::max());
  // Row 29 shows a % in front of the largest count.
  EXPECT_EQ(machine.row(29).substr(0, 17), "SCAN #%2147483647");
}

TEST(ChartrecRecording, TimeRunsOnAcrossTwoMidnights) {
  // "21" sets a 1 s interval; 86520 s from 23:59:00 is one day and two minutes, so midnight passes
  // at 60 s and again at 86460 s.
  ChartrecRun run("21{Enter}" + start_keys() + "{wait 86520}",
                  "", console::DateTime{1994, 3, 7, 23, 59, 0, 0});
  const std::vector<std::string> lines = records(run.data_file());
  ASSERT_GT(lines.size(), 86500u);
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const double step = time_field(lines[n]) - time_field(lines[n - 1]);
    // Each 1 s step must hold across both midnights, with no jump back.
    ASSERT_TRUE(step > 0.98 && step < 1.02) << n << ": " << lines[n - 1] << " then " << lines[n];
  }
  EXPECT_GT(time_field(lines.back()), 86500.0);
  EXPECT_EQ(run.row(30), std::string(80, ' '));
}

}  // namespace
