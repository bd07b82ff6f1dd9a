/*
 * Checks alarm rules and the watch that applies them to a recording. `parse_alarm_rule` reads
 * "channel:kind:threshold" with an optional hysteresis into an `AlarmRule`, or refuses the text.
 * An `Alarm` takes one reading at a time, holds its on or off state with hysteresis, and reports
 * whether that state changed. An `AlarmWatch` passes each program event on to its listener. After
 * each scan it adds an `AlarmChange` for each rule whose state changed, and calls the bell once
 * for a scan in which an alarm comes on. `Heard` logs what reaches it, and `Listeners` passes
 * events to several listeners.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "events/alarm.h"
#include "events/alarm_watch.h"
#include "events/listeners.h"

namespace {

using events::AlarmKind;
using events::AlarmRule;

// Channels 0 and 1 are read. A rule without a fourth field has a hysteresis of 0.
TEST(AlarmRule, ReadsWellFormedRules) {
  struct Case {
    std::string_view text;
    int channel;
    AlarmKind kind;
    float threshold;
    float hysteresis;
  };
  const Case cases[] = {
      {"0:above:2500", 0, AlarmKind::above, 2500.0f, 0.0f},
      {"1:below:-1250.5:20", 1, AlarmKind::below, -1250.5f, 20.0f},
      {"0:above:0:0", 0, AlarmKind::above, 0.0f, 0.0f},
      {"1:above:4999.99:0.5", 1, AlarmKind::above, 4999.99f, 0.5f},
  };
  for (const Case& c : cases) {
    const std::optional<AlarmRule> rule = events::parse_alarm_rule(c.text);
    // `ASSERT` ends the test instead of going on to dereference an empty optional.
    ASSERT_TRUE(rule) << c.text;
    EXPECT_EQ(rule->channel, c.channel) << c.text;
    EXPECT_EQ(rule->kind, c.kind) << c.text;
    EXPECT_EQ(rule->threshold_millivolts, c.threshold) << c.text;
    EXPECT_EQ(rule->hysteresis_millivolts, c.hysteresis) << c.text;
  }
}

TEST(AlarmRule, RefusesMalformedRules) {
  // Refused forms: a channel above 1 or negative, a leading zero or space, and an unknown or
  // capitalised kind. Also refused: a missing, empty, non-numeric, unit-suffixed, NaN or infinite
  // threshold, a negative hysteresis, a fifth field, and an empty last field.
  for (std::string_view text : {"", "0", "0:above", "2:above:100", "-1:above:100", "0:over:100", "0:Above:100",
                                "0:above:", "0:above:abc", "0:above:100mv", "0:above:100:-5", "0:above:100:5:1",
                                "0:above:nan", "0:above:inf", "0:above:100:", " 0:above:100", "00:above:100"}) {
    EXPECT_FALSE(events::parse_alarm_rule(text)) << text;
  }
}

// Each reading in turn, and the state the alarm is in after it; a change is
// where the state differs from the one before.
struct Step {
  float millivolts;
  bool active;
};

// The alarm starts off. `take` is true exactly when a reading changes the state, so each expected
// result is the step's state compared with the one before it.
void expect_steps(const AlarmRule& rule, const std::vector<Step>& steps) {
  events::Alarm alarm(rule);
  bool before = false;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(alarm.take(steps[i].millivolts), steps[i].active != before) << "reading " << i;
    EXPECT_EQ(alarm.active(), steps[i].active) << "reading " << i;
    before = steps[i].active;
  }
}

TEST(Alarm, AboveComesOnBeyondTheThresholdAndGoesOffBackByTheHysteresis) {
  // Threshold 1000 and hysteresis 100: the alarm comes on only above 1000 and goes off only at or
  // below 900. So 900.5 stays on and 900.0 turns it off.
  expect_steps({0, AlarmKind::above, 1000.0f, 100.0f}, {
                                                            {999.0f, false},
                                                            {1000.0f, false},  // at the threshold: not beyond it
                                                            {1000.5f, true},
                                                            {950.0f, true},   // back, but within the hysteresis
                                                            {1200.0f, true},  // no second change while on
                                                            {900.5f, true},
                                                            {900.0f, false},  // back by the whole hysteresis
                                                            {950.0f, false},
                                                            {1001.0f, true},
                                                        });
}

TEST(Alarm, BelowMirrorsAbove) {
  // Threshold -500 and hysteresis 50: the alarm comes on below -500 and goes off at -450 or above.
  // So -460 keeps it on.
  expect_steps({1, AlarmKind::below, -500.0f, 50.0f}, {
                                                           {-400.0f, false},
                                                           {-500.0f, false},
                                                           {-500.1f, true},
                                                           {-460.0f, true},
                                                           {-450.0f, false},
                                                           {-499.0f, false},
                                                           {-3000.0f, true},
                                                       });
}

TEST(Alarm, WithoutHysteresisGoesOffAtTheThreshold) {
  // With no hysteresis, a reading exactly at the threshold already turns the alarm off.
  expect_steps({0, AlarmKind::above, 0.0f, 0.0f}, {{0.001f, true}, {0.0f, false}, {0.001f, true}, {-1.0f, false}});
}

// What an alarm watch passes on.
struct Heard : events::ProgramEvents {
  // `std::visit` picks the `on` overload for the event's type. Any event kind without its own
  // overload falls through to the generic one.
  void tell(const events::ProgramEvent& event) override {
    std::visit([this](const auto& e) { on(e); }, event);
  }
  void on(const events::RecordingStart&) { log.push_back("start"); }
  void on(const events::Scan& scan) { log.push_back("scan " + std::to_string(scan.number)); }
  void on(const events::Mark& mark) { log.push_back("mark " + std::to_string(mark.number)); }
  void on(const events::AlarmChange& change) {
    log.push_back("alarm " + std::to_string(change.channel) + (change.active ? " on" : " off") + " at scan " +
                  std::to_string(change.scan));
    changes.push_back(change);
  }
  // The variant is rebuilt from `other` only to log its alternative index.
  void on(const auto& other) { log.push_back("other " + std::to_string(events::ProgramEvent(other).index())); }
  // `takes_marks` reports the public `marks` field, so a test can switch it after the listener is
  // added.
  bool takes_marks() const override { return marks; }
  std::vector<std::string> log;
  std::vector<events::AlarmChange> changes;
  bool marks = false;
};

// `elapsed` is (number - 1) * 0.5, so scan 2 is at 0.5 s. A channel left out is passed on as no
// reading.
events::Scan scan(std::int64_t number, std::optional<float> channel_0, std::optional<float> channel_1 = {}) {
  events::Scan s;
  s.number = number;
  s.elapsed = static_cast<float>(number - 1) * 0.5f;
  s.millivolts = {channel_0, channel_1};
  return s;
}

TEST(AlarmWatch, TellsEachChangeAfterItsScanAndRingsOnceForAlarmsComingOn) {
  Heard heard;
  int bells = 0;
  // Two rules: channel 0 comes on above 100 with a hysteresis of 10, and channel 1 comes on below
  // -100 with none.
  events::AlarmWatch watch({{0, AlarmKind::above, 100.0f, 10.0f}, {1, AlarmKind::below, -100.0f, 0.0f}}, heard,
                           [&] { ++bells; });
  watch.tell(events::RecordingStart{});
  watch.tell(scan(1, 0.0f, 0.0f));
  watch.tell(scan(2, 150.0f, -150.0f));  // both come on: one bell
  watch.tell(events::Mark{3, 2, 0.5f});
  // A reading of 95 is within 10 of the threshold, and channel 0 goes off only at 90, so it stays
  // on. A reading of -50 is above -100, so channel 1 goes off.
  watch.tell(scan(3, 95.0f, -50.0f));  // channel 1 goes off, channel 0 stays on
  watch.tell(scan(4, 80.0f, -50.0f));  // channel 0 goes off
  // Each scan comes first and is followed by its changes in rule order. The mark passes through
  // unchanged.
  EXPECT_EQ(heard.log, (std::vector<std::string>{"start", "scan 1", "scan 2", "alarm 0 on at scan 2",
                                                 "alarm 1 on at scan 2", "mark 3", "scan 3", "alarm 1 off at scan 3",
                                                 "scan 4", "alarm 0 off at scan 4"}));
  EXPECT_EQ(bells, 1);
  ASSERT_EQ(heard.changes.size(), 4u);
  const events::AlarmChange& first = heard.changes[0];
  EXPECT_EQ(first.kind, AlarmKind::above);
  EXPECT_EQ(first.threshold_millivolts, 100.0f);
  EXPECT_EQ(first.millivolts, 150.0f);
  EXPECT_EQ(first.elapsed, 0.5f);
}

TEST(AlarmWatch, AlarmOnAChannelNotRecordedStaysOffAndEachRecordingStartsOff) {
  Heard heard;
  int bells = 0;
  // The channel 1 rule comes first, but these scans carry only channel 0. So only the channel 0
  // rule changes, and channel 1 stays off.
  events::AlarmWatch watch({{1, AlarmKind::above, 100.0f, 0.0f}, {0, AlarmKind::above, 100.0f, 0.0f}}, heard,
                           [&] { ++bells; });
  watch.tell(events::RecordingStart{});
  watch.tell(scan(1, 500.0f));  // channel 1 is not recorded
  watch.tell(events::RecordingStart{});
  watch.tell(scan(1, 500.0f));  // on again in the new recording
  EXPECT_EQ(heard.log, (std::vector<std::string>{"start", "scan 1", "alarm 0 on at scan 1", "start", "scan 1",
                                                 "alarm 0 on at scan 1"}));
  // The bell rings twice because the second start put alarm 0 back off, and it came on again.
  EXPECT_EQ(bells, 2);
}

TEST(AlarmWatch, EveryListenerHearsEveryEventInTheOrderAdded) {
  Heard first;
  Heard second;
  events::Listeners listeners;
  listeners.add(first);
  listeners.add(second);
  // The watch is given the `Listeners`, so one `tell` reaches both `Heard` objects.
  events::AlarmWatch watch({{0, AlarmKind::below, 0.0f, 0.0f}}, listeners, [] {});
  watch.tell(events::RecordingStart{});
  watch.tell(scan(1, -1.0f));
  watch.tell(events::Mark{9, 1, 0.0f});
  const std::vector<std::string> heard = {"start", "scan 1", "alarm 0 on at scan 1", "mark 9"};
  EXPECT_EQ(first.log, heard);
  EXPECT_EQ(second.log, heard);
}

TEST(AlarmWatch, MarksAreTakenWhenAnyListenerTakesThem) {
  Heard first;
  Heard second;
  events::Listeners listeners;
  // The watch asks the listeners each time it is asked. Later adds and the later change of `marks`
  // are therefore seen, and an empty list gives false.
  const events::AlarmWatch watch({}, listeners, [] {});
  EXPECT_FALSE(watch.takes_marks());
  listeners.add(first);
  listeners.add(second);
  EXPECT_FALSE(watch.takes_marks());
  second.marks = true;
  EXPECT_TRUE(watch.takes_marks());
}

}  // namespace
