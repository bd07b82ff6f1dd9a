#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

#if defined(CHARTREC_BINARY) && defined(VOLTMON_BINARY)

// The programs reading libsigrok's demo device as a real instrument, on the
// real clock, as a user starts them. Skipped in a build without libsigrok.
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome run(const TempDir& dir, const std::string& command) {
  const std::string line = "cd " + dir.path("") + " && " + command + " >" + dir.path("out.txt") + " 2>" +
                           dir.path("err.txt");
  const int status = std::system(line.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.read("out.txt"), dir.read("err.txt")};
}

bool sigrok_built() {
  TempDir dir;
  return run(dir, std::string(CHARTREC_BINARY) + " --list-devices").err.find("built without libsigrok") ==
         std::string::npos;
}

#define SKIP_WITHOUT_SIGROK() \
  if (!sigrok_built()) GTEST_SKIP() << "built without libsigrok"

// A recording's records: elapsed seconds and channel 0's millivolts. A
// reading beyond the field's width is written after a '%', as every number
// too wide for its template is.
struct Sample {
  double time;
  double value;
};

std::vector<Sample> data_records(const std::string& data) {
  std::vector<Sample> samples;
  std::istringstream lines(data);
  for (std::string line; std::getline(lines, line);) {
    std::erase(line, '%');
    std::istringstream fields(line);
    Sample sample{};
    if (fields >> sample.time >> sample.value) samples.push_back(sample);
  }
  return samples;
}

// What a periodic wave shows: half its swing, its middle, and the mean time
// between its upward crossings of the middle (0 with fewer than two).
struct Wave {
  double amplitude;
  double offset;
  double period;
};

Wave wave_of(const std::vector<Sample>& samples) {
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end(),
                                               [](const Sample& a, const Sample& b) { return a.value < b.value; });
  const double middle = (high->value + low->value) / 2.0;
  std::vector<double> crossings;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1].value < middle && samples[i].value >= middle) crossings.push_back(samples[i].time);
  }
  const double period =
      crossings.size() < 2 ? 0.0 : (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
  return {(high->value - low->value) / 2.0, middle, period};
}

// Tolerances: a scan averages the samples since the one before, so a peak
// may share a scan with its neighbour, and a crossing is seen at the scan
// after it (one plot interval, 0.1 s, late at most).
constexpr double amplitude_tolerance = 0.05;  // of the amplitude
constexpr double period_tolerance = 0.05;     // of the period

const std::string one_channel = "demo:analog_channels=1:logic_channels=0";

std::string chartrec(const std::string& device, const std::string& keys) {
  return std::string(CHARTREC_BINARY) + " --display=headless --board=sigrok:" + device + " \"--keys=" + keys +
         "\" --screen-dump=end";
}

TEST(SigrokBinary, ListsTheDemoDevice) {
  SKIP_WITHOUT_SIGROK();
  TempDir dir;
  const Outcome all = run(dir, std::string(CHARTREC_BINARY) + " --list-devices");
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("sigrok:demo  Demo device, no connection, analog: A0 A1 A2 A3 A4\n"), std::string::npos)
      << all.out;
  const Outcome two = run(dir, std::string(VOLTMON_BINARY) + " --list-devices=demo:analog_channels=2");
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.out, "sigrok:demo  Demo device, no connection, analog: A0 A1\n");
}

// A sine of 2 V amplitude around 0.5 V, 20 samples a period at 10 samples
// a second: a period of 2 s, recorded at 10 scans a second.
TEST(SigrokBinary, RecordsTheDemoDevicesPatternAmplitudeOffsetAndPeriod) {
  SKIP_WITHOUT_SIGROK();
  TempDir dir;
  const Outcome outcome =
      run(dir, chartrec(one_channel + ":samplerate=10:pattern=sine:amplitude=2:offset=0.5", "{Enter}sine.dat{Enter}{wait 5.5}E{Esc}"));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string data = dir.read("sine.dat");
  EXPECT_EQ(data.size() % 21, 0u);
  const std::vector<Sample> samples = data_records(data);
  ASSERT_GE(samples.size(), 45u);
  const Wave wave = wave_of(samples);
  EXPECT_NEAR(wave.amplitude, 2000.0, 2000.0 * amplitude_tolerance);
  EXPECT_NEAR(wave.offset, 500.0, 2000.0 * amplitude_tolerance);
  EXPECT_NEAR(wave.period, 2.0, 2.0 * period_tolerance);
  const std::string events = dir.read("sine.dat.events");
  EXPECT_NE(events.find("\"board\":\"sigrok\",\"device\":\"" + one_channel + ":samplerate=10:pattern=sine"),
            std::string::npos);
}

// The demo device read through a sensor's scaling: the data file as ever,
// and the start telling what the channel measures (as the device's packets
// say) and its scaling.
TEST(SigrokBinary, TheStartTellsWhatTheDemoMeasuresWithItsScaling) {
  SKIP_WITHOUT_SIGROK();
  TempDir dir;
  const Outcome outcome = run(dir, std::string(CHARTREC_BINARY) + " --board=sigrok:" + one_channel +
                                       ":samplerate=10:pattern=sine:amplitude=2 --scale=0:bar:20 --record"
                                       " --file=bar.dat --display=headless \"--keys={wait 2}\"");
  ASSERT_EQ(outcome.status, 1) << outcome.err;  // the key script ran out
  const std::vector<Sample> samples = data_records(dir.read("bar.dat"));
  ASSERT_GE(samples.size(), 10u);
  EXPECT_EQ(dir.read("bar.dat").size() % 21, 0u);
  const std::string events = dir.read("bar.dat.events");
  EXPECT_NE(events.find(R"("meanings":[{"channel":0,"quantity":"voltage","unit":"mV",)"), std::string::npos) << events;
  EXPECT_NE(events.find(R"("scale":{"unit":"bar","gain":20,"offset":0}}])"), std::string::npos) << events;
  EXPECT_EQ(events.find(R"("event":"meaning")"), std::string::npos) << events;
}

// The demo device set to measure current: recorded in milliamperes, as
// the start says.
TEST(SigrokBinary, RecordsTheDemoDeviceMeasuringCurrent) {
  SKIP_WITHOUT_SIGROK();
  TempDir dir;
  const Outcome outcome = run(dir, std::string(CHARTREC_BINARY) + " --board=sigrok:" + one_channel +
                                       ":samplerate=10:measured_quantity=current --record --file=amps.dat"
                                       " --display=headless \"--keys={wait 1.5}\"");
  ASSERT_EQ(outcome.status, 1) << outcome.err;  // the key script ran out
  EXPECT_GE(data_records(dir.read("amps.dat")).size(), 5u);
  const std::string events = dir.read("amps.dat.events");
  EXPECT_NE(events.find(R"("meanings":[{"channel":0,"quantity":"current","unit":"mA")"), std::string::npos)
      << events;
}

// The same device configuration read by the peer client of the same
// library: the demo's square wave of 10 V, 10 samples a period at 10 a
// second.
TEST(SigrokBinary, AgreesWithSigrokCliOnTheSameDevice) {
  SKIP_WITHOUT_SIGROK();
  if (std::system("command -v sigrok-cli >/dev/null 2>&1") != 0) GTEST_SKIP() << "sigrok-cli is not installed";
  TempDir dir;
  const Outcome cli = run(dir, "sigrok-cli -d " + one_channel + " --config samplerate=10 --samples 40 -O analog");
  std::vector<Sample> cli_samples;
  std::istringstream lines(cli.out);
  std::string name;
  double volts = 0.0;
  std::string unit;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    if (fields >> name >> volts >> unit && name == "A0:") {
      cli_samples.push_back({static_cast<double>(cli_samples.size()) / 10.0, volts * 1000.0});
    }
  }
  ASSERT_EQ(cli_samples.size(), 40u) << cli.out << cli.err;

  const Outcome recorded = run(dir, chartrec(one_channel + ":samplerate=10", "{Enter}square.dat{Enter}{wait 4.5}E{Esc}"));
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const std::vector<Sample> samples = data_records(dir.read("square.dat"));
  ASSERT_GE(samples.size(), 35u);

  const Wave expected = wave_of(cli_samples);
  const Wave wave = wave_of(samples);
  EXPECT_NEAR(expected.period, 1.0, 1e-9);
  EXPECT_NEAR(wave.amplitude, expected.amplitude, expected.amplitude * amplitude_tolerance);
  EXPECT_NEAR(wave.offset, expected.offset, expected.amplitude * amplitude_tolerance);
  EXPECT_NEAR(wave.period, expected.period, expected.period * period_tolerance);
}

// A constant 1.5 V: amplitude 0 around an offset of 1.5.
TEST(SigrokBinary, VoltmonShowsTheDemoDevice) {
  SKIP_WITHOUT_SIGROK();
  TempDir dir;
  const Outcome outcome = run(dir, std::string(VOLTMON_BINARY) + " --display=headless --board=sigrok:" + one_channel +
                                       ":samplerate=20:amplitude=0:offset=1.5 \"--keys={wait 1}{dump " +
                                       dir.path("meter") + "}M6{Enter}\"");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string screen = dir.read("meter.txt");
  EXPECT_NE(screen.find("    1.50000    1.50000    1.50000    0.00000"), std::string::npos) << screen;
}

// Each mistake is told on one line before anything starts: no menu, no
// data file.
TEST(SigrokBinary, RefusesBadInputOnOneLine) {
  SKIP_WITHOUT_SIGROK();
  struct Case {
    std::string device;
    int status;
    std::string told;
  };
  const std::vector<Case> cases = {
      {"nosuch", 2, "no libsigrok driver 'nosuch'"},
      {"demo:colour=red", 2, "sigrok:demo takes no key 'colour'"},
      {"demo:samplerate=fast", 2, "sigrok:demo cannot take samplerate=fast"},
      {"demo:samplerate=-5", 2, "sigrok:demo cannot take samplerate=-5"},
      {"demo:samplerate=99999999999999999999", 2, "sigrok:demo cannot take samplerate=99999999999999999999"},
      {"demo:samplerate=99999999999T", 2, "sigrok:demo cannot take samplerate=99999999999T"},
      {"demo:limit_samples=-1", 2, "sigrok:demo cannot take limit_samples=-1"},
      {"demo:channels=A0,A0", 2, "channel A0 given twice"},
      {"demo:conn", 2, "'conn' is not KEY=VALUE"},
      {"demo:pattern=zigzag", 1, "demo Demo device refuses pattern=zigzag"},
      {"demo:channels=D0", 1, "demo Demo device channel D0 is not analog"},
      {"demo:channels=A9", 1, "demo Demo device has no channel A9"},
      {"fluke-dmm:conn=/dev/ttyNONE", 1, "sigrok:fluke-dmm:conn=/dev/ttyNONE: no device found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    TempDir dir;
    const Outcome outcome = run(dir, chartrec(c.device, "{Enter}bad.dat{Enter}{wait 1}"));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_EQ(outcome.err.find("chartrec: "), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::ifstream(dir.path("bad.dat")).good());
  }
}

// The demo device ends its acquisition after 30 samples (1.5 s): the
// recording ends with the fault report, its records whole and the events
// file saying why.
TEST(SigrokBinary, ADeviceThatStopsEndsTheRecordingWithAFaultAndWholeRecords) {
  SKIP_WITHOUT_SIGROK();
  TempDir dir;
  const Outcome outcome =
      run(dir, chartrec(one_channel + ":samplerate=20:amplitude=1:limit_samples=30", "{Enter}stop.dat{Enter}{wait 8}"));
  EXPECT_EQ(outcome.status, 1);
  const std::string message = "demo Demo device stopped sending samples (ended or unplugged)";
  EXPECT_NE(dir.read("end.txt").find(message), std::string::npos) << dir.read("end.txt");
  const std::string data = dir.read("stop.dat");
  EXPECT_EQ(data.size() % 21, 0u);
  const std::vector<Sample> samples = data_records(data);
  ASSERT_FALSE(samples.empty());
  EXPECT_LT(samples.back().time, 4.0);
  const std::string events = dir.read("stop.dat.events");
  EXPECT_NE(events.find("\"cause\":\"fault\",\"message\":\"" + message + "\""), std::string::npos) << events;
}

}  // namespace

#endif
