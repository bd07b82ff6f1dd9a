#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json/json_text.h"
#include "outlets/web/channel_units.h"
#include "outlets/web/metrics_text.h"
#include "outlets/web/sse_text.h"
#include "outlets/web/status_json.h"
#include "outlets/web/watched_program.h"

namespace {

using outlets::web::WatchedProgram;

// Channel 0 scaled into bar (20 bar a volt), channel 1 a temperature in
// degC with an offset, both recorded as the data file's numbers.
events::RecordingStart a_scaled_start(bool second_channel_plain) {
  events::RecordingStart start;
  start.settings.channel_on = {true, true};
  start.settings.plot_interval = 0.1f;
  start.settings.meanings[0].scaling = quantities::Scaling{"bar", 20.0, 0.0};
  if (!second_channel_plain) start.settings.meanings[1].scaling = quantities::Scaling{"degC", 100.0, -20.0};
  return start;
}

WatchedProgram recording_of(const events::RecordingStart& start) {
  WatchedProgram program("chartrec", "1.2.3");
  program.apply(start);
  program.apply(events::ProgramState::recording);
  events::Scan scan;
  scan.number = 1;
  scan.millivolts = {2500.0f, 400.0f};
  program.apply(scan);
  return program;
}

TEST(WebUnits, StatusAndMetricsTellEachChannelInItsUnit) {
  const WatchedProgram program = recording_of(a_scaled_start(false));
  const std::string status = outlets::web::status_json(program);
  EXPECT_NE(status.find(R"("units":{"0":{"unit":"bar","per_recorded":0.02,"offset":0},)"
                        R"("1":{"unit":"°C","per_recorded":0.1,"offset":-20}})"),
            std::string::npos)
      << status;
  const std::string metrics = outlets::web::metrics_text(program);
  EXPECT_NE(metrics.find("chartrec_input_value{channel=\"0\",unit=\"bar\"} 50\n"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("chartrec_input_value{channel=\"1\",unit=\"degC\"} 20\n"), std::string::npos) << metrics;
  // The volts stay as they were.
  EXPECT_NE(metrics.find("chartrec_input_volts{channel=\"0\"} 2.5\n"), std::string::npos) << metrics;
}

TEST(WebUnits, PlainMillivoltsAddNothing) {
  events::RecordingStart plain = a_scaled_start(true);
  plain.settings.meanings[0] = {};
  const WatchedProgram program = recording_of(plain);
  EXPECT_EQ(outlets::web::status_json(program).find("\"units\""), std::string::npos);
  EXPECT_EQ(outlets::web::metrics_text(program).find("input_value"), std::string::npos);
  // A channel not recorded is not told, whatever its meaning.
  events::RecordingSettings settings = a_scaled_start(false).settings;
  settings.channel_on = {false, true};
  json::JsonText json;
  json.begin_object();
  outlets::web::write_channel_units(json, settings);
  json.end_object();
  EXPECT_EQ(json.text(), R"({"units":{"1":{"unit":"°C","per_recorded":0.1,"offset":-20}}})");
}

// A meter turned to another range mid-recording: /status tells the
// channel's meaning from then on, the other channel's stays.
TEST(WebUnits, StatusTellsTheMeaningAChannelChangedTo) {
  WatchedProgram program = recording_of(a_scaled_start(false));
  quantities::ChannelMeaning degrees{.quantity = quantities::Quantity::temperature, .unit = "degF"};
  program.apply(events::MeaningChange{.channel = 1, .meaning = degrees, .scan = 2, .elapsed = 0.2f});
  const std::string status = outlets::web::status_json(program);
  EXPECT_NE(status.find(R"("units":{"0":{"unit":"bar","per_recorded":0.02,"offset":0},)"
                        R"("1":{"unit":"°F","per_recorded":1,"offset":0}})"),
            std::string::npos)
      << status;
}

// A meter's reading names its channel's unit as a recording's status does,
// so that the page's readings are in it; plain millivolts name none.
TEST(WebUnits, AMetersReadingTellsItsUnit) {
  WatchedProgram meter("voltmon", "1.2.3");
  events::MeterReading reading{.number = 1, .channel = 1, .volts = 0.0215f};
  reading.meaning = {.quantity = quantities::Quantity::temperature, .unit = "degC"};
  meter.apply(reading);
  const std::string status = outlets::web::status_json(meter);
  EXPECT_NE(status.find(R"("units":{"1":{"unit":"°C","per_recorded":1,"offset":0}})"), std::string::npos) << status;
  meter.apply(events::MeterReading{.number = 2, .channel = 0, .volts = 1.5f});
  EXPECT_EQ(outlets::web::status_json(meter).find("\"units\""), std::string::npos);
}

// An overload has no number in an answer: null, which the page shows as OL.
TEST(WebUnits, AnOverloadIsNullInTheAnswers) {
  const float largest = std::numeric_limits<float>::max();
  WatchedProgram program = recording_of(a_scaled_start(false));
  events::Scan scan;
  scan.number = 2;
  scan.millivolts = {-largest, 400.0f};
  program.apply(scan);
  const std::string status = outlets::web::status_json(program);
  EXPECT_NE(status.find(R"("millivolts":[null,400.000])"), std::string::npos) << status;
  json::JsonText json;
  json.begin_object();
  outlets::web::write_millivolts(json, {largest, std::nullopt});
  json.key("volts");
  outlets::web::write_volts(json, largest);
  json.key("minimum_volts");
  outlets::web::write_volts(json, -1.5f);
  json.end_object();
  EXPECT_EQ(json.text(), R"({"millivolts":[null,null],"volts":null,"minimum_volts":-1.5})");
}

// The live stream's overload keeps its side, as the history answer's does,
// so that the live chart draws it at its edge; a scan without one is as it
// was, and a reading without a sign has no side.
TEST(WebUnits, TheStreamTellsTheSideOfAnOverload) {
  const float largest = std::numeric_limits<float>::max();
  events::Scan scan;
  scan.number = 4;
  scan.millivolts = {-largest, 400.0f};
  EXPECT_NE(outlets::web::scan_event(scan).find(R"("millivolts":[null,400.000],"overloads":["below",null],)"),
            std::string::npos)
      << outlets::web::scan_event(scan);
  scan.millivolts = {12.5f, std::numeric_limits<float>::infinity()};
  EXPECT_NE(outlets::web::scan_event(scan).find(R"("overloads":[null,"above"])"), std::string::npos);
  scan.millivolts = {12.5f, std::nullopt};
  EXPECT_EQ(outlets::web::scan_event(scan).find("overloads"), std::string::npos);
  scan.millivolts = {std::numeric_limits<float>::quiet_NaN(), std::nullopt};
  EXPECT_EQ(outlets::web::scan_event(scan).find("overloads"), std::string::npos);

  const std::string reading = outlets::web::reading_event(events::MeterReading{.number = 1, .volts = largest}, 1);
  EXPECT_NE(reading.find(R"("volts":null,"overload":"above",)"), std::string::npos) << reading;
  EXPECT_EQ(outlets::web::reading_event(events::MeterReading{.number = 2, .volts = 1.5f}, 2).find("overload"),
            std::string::npos);
  // The meter's lowest and highest keep their sides too, so that the page
  // tells -OL from OL.
  const std::string held = outlets::web::reading_event(
      events::MeterReading{.number = 3, .volts = 1.5f, .minimum_volts = -largest, .maximum_volts = largest}, 3);
  EXPECT_NE(held.find(R"("minimum_volts":null,"minimum_overload":"below","maximum_volts":null,)"
                      R"("maximum_overload":"above",)"),
            std::string::npos)
      << held;
}

}  // namespace
