#include <gtest/gtest.h>

#ifdef MODEL627_WITH_LIBSIGROK

#include <deque>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/instrument.h"
#include "chart/layout.h"
#include "chartrec/chartrec.h"
#include "platform/picture/screen_dump.h"
#include "platform/sigrok/analog_packet.h"
#include "platform/sigrok/sample_handoff.h"
#include "tests/chartrec_scenario.h"
#include "tests/sigrok_packet.h"

// A meter on a thermocouple, its packets built here and read the one way
// the device's session reads them: the recorder's chart in °C, and an
// overload shown as OL.
namespace {

using chartrec_testing::ChartrecMachine;
using chartrec_testing::start_keys;
using testing_support::Packet;

// An instrument that hands one packet of its list to the packet reader and
// the sample handoff before each reading, as the session thread would have
// by then; the first at its start, so that its meaning is known.
class PacketMeter : public board::Instrument {
 public:
  std::string description() const override { return "packet meter"; }
  int channel_count() const override { return 1; }
  std::optional<std::string> start() override {
    give_next();
    return std::nullopt;
  }
  void restart_readings() override {}
  bool sample_waiting(std::int16_t channel) override { return handoff_.sample_waiting(channel); }
  double quiet_seconds(double reader_interval) const override { return quiet_intervals * reader_interval; }
  std::optional<std::string> failure(double) override { return std::nullopt; }
  void select_channel(std::int16_t channel) override { selected_ = channel; }
  board::Reading read_selected_channel(std::int16_t) override {
    give_next();
    return handoff_.take(selected_);
  }
  quantities::ChannelMeaning channel_meaning(std::int16_t channel) override { return handoff_.meaning(channel); }

  std::deque<std::unique_ptr<Packet>> packets;

 private:
  void give_next() {
    if (packets.empty()) return;
    reader_.read(packets.front()->analog(), [this](const platform::sigrok::ChannelSamples& samples) {
      handoff_.measure(samples.channel->index, samples.meaning);
      handoff_.give(samples.channel->index, samples.values);
    });
    packets.pop_front();
  }

  platform::sigrok::AnalogPacketReader reader_;
  platform::SampleHandoff handoff_{[] {}};
  std::int16_t selected_ = 0;
};

std::string expected_screen(const std::string& name) {
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/screens/" + name + ".txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Degrees warming by half a degree a scan, then the thermocouple comes
// loose (an overload) while the full scales and the vertical index are
// typed in °C; the next key's prompt names the unit.
TEST(InstrumentScreen, AThermocouplesChartIsInDegreesWithItsOverloadAsOL) {
  ChartrecMachine machine(start_keys() + "{wait 3}P40{Enter}M10{Enter}V5{Enter}{wait 4}P");
  PacketMeter meter;
  for (int scan = 0; scan < 40; ++scan) {
    const float degrees = scan < 30 ? 20.0f + 0.5f * float(scan % 12) : std::numeric_limits<float>::infinity();
    meter.packets.push_back(std::make_unique<Packet>(SR_MQ_TEMPERATURE, SR_UNIT_CELSIUS, 0, 1, std::vector{degrees}));
  }
  machine.run([&] {
    chartrec::run_chartrec(machine.console, machine.ports, events::no_listener(), chartrec::StartOptions{}, &meter);
  });
  EXPECT_EQ(platform::screen_text(machine.screen()), expected_screen("temperature_recording"));
  // The overloads run along the chart's top edge, the degrees below it.
  int at_top = 0;
  for (int x = 0; x <= chart::last_chart_column; ++x) {
    const std::vector<int> rows = machine.rows_in_colour(x, chart::trace_colour(0));
    at_top += !rows.empty() && rows.front() == 0;
  }
  EXPECT_GE(at_top, 35);
  EXPECT_LE(at_top, 41);
}

}  // namespace

#endif
