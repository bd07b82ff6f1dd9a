#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/desktop.h"
#include "tests/temp_dir.h"

#if defined(CHARTREC_BINARY) && defined(CHARTVIEW_BINARY) && defined(VOLTMON_BINARY)

namespace {

using namespace std::chrono_literals;

// Runs a built program to its end and gives its exit status.
int run(const std::vector<std::string>& argv, const TempDir& dir) {
  desktop::ChildProcess program(argv, {}, dir.path(""));
  return program.wait(120s).value_or(-1);
}

// A screen dump's text as the tests keep it, in screens/.
std::string expected_screen(const std::string& name) {
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/screens/" + name + ".txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Ten seconds of a recording at two scans a second into NAME.dat on the
// simulated board, its chart dumped to NAME.txt; then the viewer's chart of
// the file, dumped to NAME-view.txt.
void record_and_view(const TempDir& dir, const std::string& name, std::vector<std::string> options) {
  std::vector<std::string> argv = {CHARTREC_BINARY, "--display=headless", "--clock=virtual", "--interval=0.5",
                                   "--keys={Enter}" + name + ".dat{Enter}{wait 10}{dump " + dir.path(name) + "}E{Esc}"};
  argv.insert(argv.end(), options.begin(), options.end());
  ASSERT_EQ(run(argv, dir), 0) << name;
  ASSERT_EQ(run({CHARTVIEW_BINARY, name + ".dat", "--display=headless", "--keys=E",
                 "--screen-dump=" + dir.path(name + "-view")},
                dir),
            0)
      << name;
}

// A pressure sensor's 0 to 5 V read as 0 to 100 bar: the recorder's and the
// viewer's charts in bar, the data file as the same recording without the
// scaling writes it.
TEST(UnitScreens, AScaledRecordingIsShownInItsUnitAndRecordedAsMillivolts) {
  TempDir dir;
  const std::string sensor = "--sim=ch0=triangle:2:0.05:2.5";
  record_and_view(dir, "plain", {sensor});
  record_and_view(dir, "scaled", {sensor, "--scale=0:bar:20"});
  const std::string recorded = dir.read("scaled.dat");
  ASSERT_EQ(recorded.size(), 20u * 21u);
  EXPECT_EQ(recorded, dir.read("plain.dat"));
  EXPECT_EQ(dir.read("scaled.txt"), expected_screen("scaled_recording"));
  EXPECT_EQ(dir.read("scaled-view.txt"), expected_screen("scaled_view"));

  // The CSV: bar beside the millivolts, GAIN x mV / 1000 + OFFSET.
  ASSERT_EQ(run({CHARTVIEW_BINARY, "scaled.dat", "--csv=scaled.csv"}, dir), 0);
  std::istringstream csv(dir.read("scaled.csv"));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "recording,time_s,ch0_mV,ch0_bar,wall_time,mark");
  int rows = 0;
  for (; std::getline(csv, line); ++rows) {
    std::istringstream fields(line);
    std::string recording, time, millivolts, bar;
    std::getline(fields, recording, ',');
    std::getline(fields, time, ',');
    std::getline(fields, millivolts, ',');
    std::getline(fields, bar, ',');
    EXPECT_FLOAT_EQ(std::stof(bar), static_cast<float>(20.0 * std::stod(millivolts) / 1000.0)) << line;
  }
  EXPECT_EQ(rows, 20);
}

// Two channels of different meanings, a pressure sensor and a temperature
// transmitter (0 to 1 V for -50 to 50 °C): the legend in the recorded
// millivolts, each reading in its channel's unit, the units told by channel.
TEST(UnitScreens, ChannelsOfDifferentUnitsAreEachShownInTheirOwn) {
  TempDir dir;
  record_and_view(dir, "mixed",
                  {"--sim=ch0=triangle:2:0.05:2.5,ch1=dc:0.7", "--channels=0,1", "--scale=0:bar:20",
                   "--scale=1:degC:100:-50"});
  EXPECT_EQ(dir.read("mixed.txt"), expected_screen("mixed_recording"));
  EXPECT_EQ(dir.read("mixed-view.txt"), expected_screen("mixed_view"));
}

// The meter on the temperature transmitter: the head names °C, the readings
// are in it.
TEST(UnitScreens, AScaledMeterReadsInItsUnit) {
  TempDir dir;
  ASSERT_EQ(run({VOLTMON_BINARY, "--display=headless", "--clock=virtual", "--sim=ch0=dc:0.7", "--scale=0:degC:100:-50",
                 "--keys=Y{wait 0.1}{dump " + dir.path("meter") + "}M6{Enter}"},
                dir),
            0);
  EXPECT_EQ(dir.read("meter.txt"), expected_screen("temperature_meter"));
}

}  // namespace

#endif
