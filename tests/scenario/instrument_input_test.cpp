#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "chartrec/chartrec.h"
#include "events/program_events.h"
#include "tests/chartrec_scenario.h"
#include "tests/instrument_fake.h"
#include "tests/voltmon_fixture.h"

// The programs reading an instrument in place of the board: the device
// named where the port address stands, its start in place of the presence
// test and calibration, stale scans, and its failure as a fault that keeps
// the data file's records whole.
namespace {

using chartrec_testing::ChartrecMachine;
using chartrec_testing::End;
using chartrec_testing::records;
using chartrec_testing::start_keys;
using testing_support::FakeInstrument;

struct ScanLog : events::ProgramEvents {
  void tell(const events::ProgramEvent& event) override {
    if (const auto* start_in = std::get_if<events::RecordingStart>(&event)) start = *start_in;
    if (const auto* scan = std::get_if<events::Scan>(&event)) scans.push_back(*scan);
    if (const auto* end_in = std::get_if<events::RecordingEnd>(&event)) end = *end_in;
  }
  events::RecordingStart start;
  std::vector<events::Scan> scans;
  events::RecordingEnd end;
};

double field(const std::string& record, std::size_t at, std::size_t width) {
  return std::atof(record.substr(at, width).c_str());
}

void run_chartrec(ChartrecMachine& machine, FakeInstrument& instrument, events::ProgramEvents& listeners) {
  machine.run([&] { chartrec::run_chartrec(machine.console, machine.ports, listeners, {}, &instrument); });
}

TEST(InstrumentInput, TheMenuNamesTheDeviceWhereTheAddressStandsAndOffersNoAddressEntry) {
  ChartrecMachine machine("4");
  FakeInstrument instrument;
  run_chartrec(machine, instrument, events::no_listener());
  EXPECT_EQ(machine.row(18).substr(19), "   Device  fake Bench Meter at /dev/ttyFAKE" + std::string(18, ' '));
  EXPECT_EQ(machine.row(6).substr(21, 22), "627 CONFIGURATION MENU");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(machine.row(r).find("ADC%"), std::string::npos) << r;
  EXPECT_TRUE(machine.ports.log.empty());
  EXPECT_EQ(instrument.starts, 0);
}

TEST(InstrumentInput, ScansReadTheDeviceAndCountTheStaleOnes) {
  ChartrecMachine machine("1" + start_keys() + "{wait 0.35}");
  FakeInstrument instrument;
  instrument.readings[0] = {1.25f, 2.5f, 3.0f};
  instrument.readings[1] = {-1.0f};
  ScanLog log;
  run_chartrec(machine, instrument, log);
  EXPECT_EQ(instrument.starts, 1);
  EXPECT_EQ(instrument.restarts, 1);
  // Neither presence test nor calibration touches the ports.
  EXPECT_TRUE(machine.ports.log.empty());
  EXPECT_EQ(log.start.settings.base_address, 0);
  EXPECT_EQ(log.start.settings.clock_class, "");

  const std::vector<std::string> lines = records(machine.data_file());
  ASSERT_GE(lines.size(), 4u);
  ASSERT_EQ(log.scans.size(), lines.size());
  const float expected[4][2] = {{1250, -1000}, {2500, -1000}, {3000, -1000}, {3000, -1000}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_NEAR(field(lines[i], 9, 10), expected[i][0], 0.001);
    EXPECT_NEAR(field(lines[i], 19, 10), expected[i][1], 0.001);
    // A scan is stale when any of its channels read its latest sample again.
    EXPECT_EQ(log.scans[i].stale, i > 0);
  }
}

TEST(InstrumentInput, ADeviceThatStopsEndsTheRecordingWithAFaultAndWholeRecords) {
  ChartrecMachine machine(start_keys() + "{wait 5}");
  FakeInstrument instrument;
  instrument.readings[0] = {1.0f, 2.0f, 3.0f};
  instrument.fails_after = 3;
  ScanLog log;
  run_chartrec(machine, instrument, log);
  ASSERT_EQ(machine.end, End::fault);
  EXPECT_EQ(machine.fault_message, "fake Bench Meter stopped sending samples");
  const std::string data = machine.data_file();
  EXPECT_EQ(records(data).size(), 3u);
  EXPECT_TRUE(data.ends_with("\r\n"));
  EXPECT_EQ(log.scans.size(), 3u);
}

TEST(InstrumentInput, ADeviceThatCannotStartIsToldWithTheWayBackOfABoardNotFound) {
  {
    // Esc tries again; the device starts the second time.
    ChartrecMachine machine("{Enter}{Esc}data.txt{Enter}{wait 0.2}");
    FakeInstrument instrument;
    instrument.refused_starts = 1;
    instrument.readings[0] = {1.0f};
    run_chartrec(machine, instrument, events::no_listener());
    EXPECT_EQ(instrument.starts, 2);
    EXPECT_FALSE(records(machine.data_file()).empty());
  }
  {
    // Any other key goes back to the menu, as after a board not found.
    ChartrecMachine machine("{Enter} ");
    FakeInstrument instrument;
    instrument.refused_starts = 1;
    run_chartrec(machine, instrument, events::no_listener());
    EXPECT_EQ(machine.row(6).substr(21, 22), "627 CONFIGURATION MENU");
    EXPECT_EQ(instrument.starts, 1);
  }
  {
    ChartrecMachine machine("{Enter}");
    FakeInstrument instrument;
    instrument.refused_starts = 1;
    run_chartrec(machine, instrument, events::no_listener());
    EXPECT_EQ(machine.row(2).substr(0, 51), "fake Bench Meter cannot be opened: no such device  ");
    EXPECT_EQ(machine.row(3).substr(0, 48), "Enter space to exit program or Esc to try again.");
  }
}

TEST(InstrumentInput, ARecordingOfChannelOneNeedsADeviceWithTwoChannels) {
  ChartrecMachine machine("1{Enter}");
  FakeInstrument instrument;
  instrument.channels = 1;
  run_chartrec(machine, instrument, events::no_listener());
  EXPECT_EQ(instrument.starts, 0);
  EXPECT_EQ(machine.row(2).substr(0, 50), "fake Bench Meter at /dev/ttyFAKE has no channel 1 ");
}

struct MeterLog : events::ProgramEvents {
  void tell(const events::ProgramEvent& event) override {
    if (const auto* reading = std::get_if<events::MeterReading>(&event)) readings.push_back(*reading);
  }
  std::vector<events::MeterReading> readings;
};

TEST(InstrumentInput, TheMeterShowsTheDevicesSamplesUntilItStops) {
  testing_support::MeterFixture meter;
  FakeInstrument instrument;
  instrument.readings[0] = {1.5f, -2.25f};
  instrument.fails_after = 2;
  MeterLog log;
  EXPECT_THROW(voltmon::run_voltmon(meter.console, meter.ports, log, {}, &instrument), console::Fault);
  EXPECT_EQ(instrument.starts, 1);
  ASSERT_EQ(log.readings.size(), 2u);
  EXPECT_FLOAT_EQ(log.readings[1].volts, -2.25f);
  EXPECT_FLOAT_EQ(log.readings[1].minimum_volts, -2.25f);
  EXPECT_FLOAT_EQ(log.readings[1].maximum_volts, 1.5f);
  // The count column holds the samples averaged; no digital input is shown.
  EXPECT_EQ(meter.full_row(3).substr(0, 19), "       1    1.50000");
  EXPECT_EQ(meter.full_row(25).find("Digital Input"), std::string::npos);
  EXPECT_TRUE(meter.ports.log.empty());
}

// An instrument's overload (an infinite reading) shows as OL in the meter's
// fields, which it reaches, and the meter goes on reading.
TEST(InstrumentInput, TheMeterShowsAnOverloadAsOLAndGoesOn) {
  testing_support::MeterFixture meter;
  FakeInstrument instrument;
  instrument.readings[0] = {1.5f, INFINITY, -2.0f};
  instrument.fails_after = 3;
  EXPECT_THROW(voltmon::run_voltmon(meter.console, meter.ports, events::no_listener(), {}, &instrument),
               console::Fault);
  EXPECT_EQ(meter.full_row(3).substr(0, 52), "       1    1.50000    1.50000    1.50000    0.00000");
  EXPECT_EQ(meter.full_row(4).substr(0, 52), "       1         OL    1.50000         OL         OL");
  EXPECT_EQ(meter.full_row(5).substr(0, 52), "       1   -2.00000   -2.00000         OL         OL");
}

// A scaled channel's overload is OL too, never the scaled overflow number;
// a lowest reading that is no overload stays in the scaling's unit.
TEST(InstrumentInput, TheMeterShowsAScaledOverloadAsOL) {
  testing_support::MeterFixture meter;
  FakeInstrument instrument;
  instrument.readings[0] = {0.1f, INFINITY};
  instrument.fails_after = 2;
  voltmon::StartOptions options;
  options.scalings[0] = quantities::Scaling{"bar", 20.0, 0.0};
  EXPECT_THROW(voltmon::run_voltmon(meter.console, meter.ports, events::no_listener(), options, &instrument),
               console::Fault);
  EXPECT_EQ(meter.full_row(1).substr(8, 9), "      bar");
  EXPECT_EQ(meter.full_row(4).substr(0, 52), "       1         OL    2.00000         OL         OL");
}

}  // namespace
