#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "chartrec/chartrec.h"
#include "events/program_events.h"
#include "tests/chartrec_scenario.h"
#include "tests/voltmon_fixture.h"

namespace {

using chartrec_testing::ChartrecMachine;
using chartrec_testing::ChartrecRun;
using chartrec_testing::End;
using chartrec_testing::records;
using chartrec_testing::start_keys;

// Every call in order by name, with what it carried.
struct ListenerLog : events::ProgramEvents {
  void tell(const events::ProgramEvent& event) override {
    std::visit([this](const auto& e) { on(e); }, event);
  }
  void on(events::ProgramState state) {
    static const char* const names[] = {"menu", "recording", "paused", "ended"};
    calls.push_back(std::string("state ") + names[static_cast<int>(state)]);
  }
  void on(const events::RecordingStart& start_in) {
    calls.push_back("recording started");
    start = start_in;
  }
  void on(const events::ChartRestart& restart) {
    calls.push_back("chart restarted");
    restarts.push_back(restart.settings);
  }
  void on(const events::Scan& scan) {
    if (calls.back() != "scan") calls.push_back("scan");
    scans.push_back(scan);
  }
  void on(const events::RecordingEnd& end_in) {
    calls.push_back("recording ended");
    end = end_in;
  }
  void on(const events::MeterReading& reading) { readings.push_back(reading); }
  void on(const auto&) {}

  std::vector<std::string> calls;  // a run of scans is one "scan"
  events::RecordingStart start;
  std::vector<events::RecordingSettings> restarts;
  std::vector<events::Scan> scans;
  events::RecordingEnd end;
  std::vector<events::MeterReading> readings;
};

double field(const std::string& record, std::size_t at, std::size_t width) {
  return std::atof(record.substr(at, width).c_str());
}

// Each scan is told once, after its record is whole, with what the record
// holds.
void expect_scans_match_data_file(const ListenerLog& log, const std::string& data, int channels) {
  const std::vector<std::string> lines = records(data);
  ASSERT_EQ(log.scans.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const events::Scan& scan = log.scans[i];
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(scan.number, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(scan.data_file_records, static_cast<std::int64_t>(i + 1));
    EXPECT_NEAR(scan.elapsed, field(lines[i], 0, 9), 0.0051);
    for (int channel = 0; channel < 2; ++channel) {
      ASSERT_EQ(scan.millivolts[channel].has_value(), channel < channels);
      if (channel < channels) {
        EXPECT_NEAR(*scan.millivolts[channel], field(lines[i], 9 + 10 * channel, 10), 0.00051);
      }
    }
  }
  ASSERT_FALSE(log.scans.empty());
  EXPECT_EQ(log.scans.back().data_file_bytes, data.size());
}

TEST(ProgramEvents, ARecordingIsToldFromItsStartToItsExitKey) {
  ListenerLog log;
  ChartrecRun run(std::string("1") + start_keys() + "{wait 2}H5{Enter}{wait 1}E{Esc}", "ch0=dc:1,ch1=sine:2:0.5",
                  platform::VirtualClock::default_start, {}, log);
  ASSERT_EQ(run.end, End::program_end);
  const std::vector<std::string> expected = {"state menu", "recording started", "state recording", "scan",
                                             "chart restarted", "scan", "recording ended", "state menu",
                                             "state ended"};
  EXPECT_EQ(log.calls, expected);
  EXPECT_EQ(log.start.data_file_name, "data.txt");
  EXPECT_EQ(log.start.data_file_path, "data.txt");
  EXPECT_EQ(log.start.data_file_bytes_before, 0u);
  const events::RecordingSettings& s = log.start.settings;
  EXPECT_EQ(s.channel_on, (std::array<bool, 2>{true, true}));
  EXPECT_FLOAT_EQ(s.plot_interval, 0.1f);
  EXPECT_EQ(s.averaging_count, 1);
  EXPECT_EQ(s.base_address, 560);
  EXPECT_EQ(s.clock_class, "3.58 MHz");
  ASSERT_EQ(log.restarts.size(), 1u);
  EXPECT_FLOAT_EQ(log.restarts[0].horizontal_index, 5.0f);
  EXPECT_EQ(log.end.cause, events::EndCause::exit_key);
  expect_scans_match_data_file(log, run.data_file(), 2);
  EXPECT_NEAR(*log.scans.front().millivolts[0], 1000.0f, 0.01f);
  // Two channels and their settle times take longer than the plot interval:
  // scans soon come too late.
  EXPECT_FALSE(log.scans.front().missed);
  EXPECT_TRUE(log.scans.back().missed);
}

// The start is told at the recording's time origin: a record's elapsed time
// is the time since then, even when a second passes while it is told (as a
// slow display or disk might take).
TEST(ProgramEvents, TheStartIsToldAtElapsedTimeZero) {
  struct SlowAtTheStart : events::ProgramEvents {
    explicit SlowAtTheStart(platform::VirtualClock& clock_in) : clock(clock_in) {}
    void tell(const events::ProgramEvent& event) override {
      if (std::holds_alternative<events::RecordingStart>(event)) {
        started = clock.seconds_since_start();
        clock.wait_until(started + 1.0);
      }
      if (const auto* scan = std::get_if<events::Scan>(&event)) {
        since_start.push_back(clock.seconds_since_start() - started - scan->elapsed);
      }
    }
    platform::VirtualClock& clock;
    double started = 0.0;
    // Each scan's time since the start was told, less its elapsed time.
    std::vector<double> since_start;
  };
  ChartrecMachine machine(start_keys() + "{wait 2}");
  SlowAtTheStart listener(machine.clock);
  machine.run([&] { chartrec::run_chartrec(machine.console, machine.ports, listener); });
  ASSERT_GE(listener.since_start.size(), 10u);
  // A scan is told once it is taken, a little after its due time.
  for (const double lag : listener.since_start) {
    EXPECT_GE(lag, -0.005);
    EXPECT_LT(lag, 0.02);
  }
}

// A break or a fault passes through the listeners on its way out; the scan
// that the fault cut short is not told.
TEST(ProgramEvents, BreaksAndFaultsEndTheRecordingAsTheyPass) {
  for (const bool fault : {false, true}) {
    SCOPED_TRACE(fault ? "disk full" : "break");
    ListenerLog log;
    ChartrecMachine machine(start_keys() + "{wait 1.5}");
    if (fault) machine.files.capacity = 200;
    machine.run([&] { chartrec::run_chartrec(machine.console, machine.ports, log); });
    ASSERT_EQ(machine.end, fault ? End::fault : End::user_break);
    const std::vector<std::string> expected = {"state menu", "recording started", "state recording", "scan",
                                               "recording ended", "state ended"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(log.end.cause, fault ? events::EndCause::fault : events::EndCause::user_break);
    EXPECT_EQ(log.end.fault_message, fault ? "Disk full" : "");
    expect_scans_match_data_file(log, machine.data_file(), 1);
    for (const events::Scan& scan : log.scans) EXPECT_FALSE(scan.missed) << scan.number;
  }
}

// Every readout line of the meter is told with the values it shows.
TEST(ProgramEvents, TheMeterTellsEachReadoutLine) {
  testing_support::MeterFixture f("ch0=dc:1,din=0");
  ListenerLog log;
  f.listener = &log;
  f.run("Yxx");
  ASSERT_GE(log.readings.size(), 3u);
  EXPECT_EQ(f.row(static_cast<int>(3 + log.readings.size())), "");
  for (std::size_t i = 0; i < log.readings.size(); ++i) {
    const events::MeterReading& reading = log.readings[i];
    EXPECT_EQ(reading.number, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(reading.channel, 0);
    EXPECT_TRUE(reading.bipolar);
    EXPECT_EQ(reading.points_averaged, 1);
    EXPECT_NEAR(reading.volts, 1.0f, 1e-5f);
    EXPECT_EQ(reading.minimum_volts, reading.volts);
    EXPECT_EQ(reading.maximum_volts, reading.volts);
    EXPECT_EQ(reading.spread_volts, 0.0f);
    EXPECT_TRUE(reading.digital_input);
    EXPECT_NEAR(std::stof(testing_support::readout_fields(f.row(static_cast<int>(3 + i))).volts), reading.volts, 5e-6f);
  }
}

// The meter measures as the recorder records; its menu and its exit are
// told as the recorder's are.
TEST(ProgramEvents, TheMeterTellsMeasuringItsMenuAndItsEnd) {
  testing_support::MeterFixture f("ch0=dc:1");
  ListenerLog log;
  f.listener = &log;
  EXPECT_EQ(f.run("YM7\rM6\r"), testing_support::MeterEnd::program_end);
  const std::vector<std::string> expected = {"state recording", "state menu", "state recording", "state menu",
                                             "state ended"};
  EXPECT_EQ(log.calls, expected);
}

}  // namespace
