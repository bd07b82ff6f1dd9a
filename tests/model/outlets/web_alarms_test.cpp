/*
 * Tests the alarm gauge in the /metrics text. A WatchedProgram is built with alarm definitions and
 * fed program events through apply. After each step the chartrec_alarm_active lines of
 * metrics_text are compared, in order, with the expected ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outlets/web/metrics_text.h"
#include "outlets/web/watched_program.h"

namespace {

using events::AlarmKind;
using outlets::web::WatchedProgram;

// The alarm samples of /metrics, in order.
std::vector<std::string> alarm_samples(const WatchedProgram& program) {
  std::vector<std::string> samples;
  const std::string text = outlets::web::metrics_text(program);
  // Lines are cut at each '\n', so a last line with no newline after it would not be collected.
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    if (line.starts_with("chartrec_alarm_active{")) samples.push_back(line);
  }
  return samples;
}

events::AlarmChange change(int channel, AlarmKind kind, float threshold, bool active) {
  // Only the channel, the kind, the threshold and whether the alarm is on vary; the other fields
  // are fixed.
  return {channel, kind, threshold, active, 0.0f, 1, 0.0f};
}

// Each channel and kind is one series, on while any of its alarms is on,
// and all are off again when a recording starts.
TEST(WebAlarms, MetricsShowEachWatchedChannelAndKind) {
  // The two above alarms on channel 0 have different thresholds but share one series.
  WatchedProgram program("chartrec", "1",
                         {{0, AlarmKind::above, 500.0f, 0.0f},
                          {0, AlarmKind::above, 800.0f, 50.0f},
                          {1, AlarmKind::below, -100.0f, 0.0f}});
  struct Step {
    events::ProgramEvent event;
    std::vector<std::string> samples;
  };
  const std::string off_above = R"(chartrec_alarm_active{channel="0",kind="above"} 0)";
  const std::string on_above = R"(chartrec_alarm_active{channel="0",kind="above"} 1)";
  const std::string off_below = R"(chartrec_alarm_active{channel="1",kind="below"} 0)";
  const std::string on_below = R"(chartrec_alarm_active{channel="1",kind="below"} 1)";
  // The channel 0 series stays at 1 after its 500 alarm clears, because the 800 alarm is still on,
  // and it drops to 0 only when the 800 alarm clears too. Channel 0's series is always listed
  // before channel 1's.
  const Step steps[] = {
      {events::ProgramState::menu, {off_above, off_below}},
      {change(0, AlarmKind::above, 500.0f, true), {on_above, off_below}},
      {change(0, AlarmKind::above, 800.0f, true), {on_above, off_below}},
      {change(0, AlarmKind::above, 500.0f, false), {on_above, off_below}},
      {change(1, AlarmKind::below, -100.0f, true), {on_above, on_below}},
      {change(0, AlarmKind::above, 800.0f, false), {off_above, on_below}},
      {events::RecordingStart{}, {off_above, off_below}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    program.apply(steps[i].event);
    EXPECT_EQ(alarm_samples(program), steps[i].samples) << "step " << i;
  }
  EXPECT_NE(outlets::web::metrics_text(program).find("# TYPE chartrec_alarm_active gauge\n"), std::string::npos);
}

TEST(WebAlarms, NoAlarmsNoSeries) {
  const std::string text = outlets::web::metrics_text(WatchedProgram("chartrec", "1"));
  // Without alarms there is no alarm text at all, not even the TYPE line.
  EXPECT_EQ(text.find("alarm"), std::string::npos);
}

}  // namespace
