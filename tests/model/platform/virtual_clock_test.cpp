/*
 * Checks a virtual clock that starts at a given date and time and moves only when told to. idle
 * steps to the next hundredth of a second, and wait_until jumps forward to a number of seconds
 * since the start. idle_until_event either jumps to a named hundredth of the day or, when someone
 * watches the display, steps one hundredth and waits for an event. Events stands in for the
 * display: it reports whether the display is watched and when its own work is due, and it counts
 * waits. now gives the calendar time, and seconds_since_start gives the elapsed virtual seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/clocks/virtual_clock.h"

namespace {

using console::DateTime;

// Compares each field on its own, so a failure names the field that differs.
void expect_time(const DateTime& t, int year, int month, int day, int hour, int minute, int second, int hundredth) {
  EXPECT_EQ(t.year, year);
  EXPECT_EQ(t.month, month);
  EXPECT_EQ(t.day, day);
  EXPECT_EQ(t.hour, hour);
  EXPECT_EQ(t.minute, minute);
  EXPECT_EQ(t.second, second);
  EXPECT_EQ(t.hundredth, hundredth);
}

TEST(VirtualClock, StartsAtTheGivenMomentAndStandsStill) {
  platform::VirtualClock clock(DateTime{1994, 3, 7, 12, 0, 0, 5});
  expect_time(clock.now(), 1994, 3, 7, 12, 0, 0, 5);
  expect_time(clock.now(), 1994, 3, 7, 12, 0, 0, 5);
  EXPECT_EQ(clock.seconds_since_start(), 0.0);
}

TEST(VirtualClock, DefaultStartIsFixed) {
  // Two default clocks, each stepped once, show the same time, so the default start is the same
  // for every clock.
  platform::VirtualClock a, b;
  a.idle();
  b.idle();
  const DateTime ta = a.now(), tb = b.now();
  expect_time(ta, tb.year, tb.month, tb.day, tb.hour, tb.minute, tb.second, tb.hundredth);
}

TEST(VirtualClock, IdleStepsToTheNextHundredth) {
  platform::VirtualClock clock(DateTime{2000, 1, 1, 0, 0, 0, 0});
  // 0.01 s after the start is hundredth 1.
  clock.idle();
  EXPECT_DOUBLE_EQ(clock.seconds_since_start(), 0.01);
  expect_time(clock.now(), 2000, 1, 1, 0, 0, 0, 1);
  // From inside a hundredth, idle ends at its end, not a full step later.
  clock.wait_until(0.0125);
  EXPECT_DOUBLE_EQ(clock.seconds_since_start(), 0.0125);
  expect_time(clock.now(), 2000, 1, 1, 0, 0, 0, 1);
  clock.idle();
  EXPECT_DOUBLE_EQ(clock.seconds_since_start(), 0.02);
  // From 0.02 s, 98 more steps reach 1.00 s, the first hundredth of second 1.
  for (int i = 0; i < 98; ++i) clock.idle();
  expect_time(clock.now(), 2000, 1, 1, 0, 0, 1, 0);
}

TEST(VirtualClock, CrossesMidnightIntoTheNextDay) {
  struct Case {
    DateTime start;
    DateTime next_day;
  };
  // A plain day end, a year end, February in the leap year 2000 and in 1999, and a 30-day month.
  const Case cases[] = {
      {{1994, 3, 7, 23, 59, 59, 99}, {1994, 3, 8, 0, 0, 0, 0}},
      {{2001, 12, 31, 23, 59, 59, 99}, {2002, 1, 1, 0, 0, 0, 0}},
      {{2000, 2, 28, 23, 59, 59, 99}, {2000, 2, 29, 0, 0, 0, 0}},
      {{1999, 2, 28, 23, 59, 59, 99}, {1999, 3, 1, 0, 0, 0, 0}},
      {{1994, 4, 30, 23, 59, 59, 99}, {1994, 5, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    platform::VirtualClock clock(c.start);
    clock.idle();
    const DateTime& n = c.next_day;
    expect_time(clock.now(), n.year, n.month, n.day, n.hour, n.minute, n.second, n.hundredth);
  }
}

TEST(VirtualClock, RunsAWholeDayOfIdleSteps) {
  platform::VirtualClock clock(DateTime{1994, 3, 7, 12, 0, 0, 0});
  // 86,400 seconds of 100 steps each; after 8,640,000 steps the elapsed time still compares equal
  // to 86,400.
  for (int i = 0; i < 86'400 * 100; ++i) clock.idle();
  expect_time(clock.now(), 1994, 3, 8, 12, 0, 0, 0);
  EXPECT_DOUBLE_EQ(clock.seconds_since_start(), 86'400.0);
}

// A display's events for idle steps: who watches, and when the display
// has work of its own.
struct Events final : platform::EventWait {
  explicit Events(bool watched_in, std::optional<double> due_in = std::nullopt) : is_watched(watched_in), due(due_in) {}
  // Does not wait; it only counts calls, so a test can tell whether the clock waited.
  void wait_for_event(std::chrono::nanoseconds) override { ++waits; }
  bool watched() const override { return is_watched; }
  // Seconds since the clock's start at which the display's own work is due, or none.
  std::optional<double> work_due() const override { return due; }
  bool is_watched;
  std::optional<double> due;
  int waits = 0;
};

TEST(VirtualClock, IdleStepsThatNameAMomentJumpThereWhereNobodyWatches) {
  platform::VirtualClock clock(DateTime{1994, 3, 7, 23, 59, 0, 0});
  Events nobody(false);
  // The moment is a hundredth of the day: 23*360,000 + 59*6,000 + 50 = 8,634,050, which is
  // 23:59:00.50.
  clock.idle_until_event(nobody, 8'634'050);
  expect_time(clock.now(), 1994, 3, 7, 23, 59, 0, 50);
  // A moment already passed, or none, is one step.
  clock.idle_until_event(nobody, 100);
  expect_time(clock.now(), 1994, 3, 7, 23, 59, 0, 51);
  clock.idle_until_event(nobody, std::nullopt);
  expect_time(clock.now(), 1994, 3, 7, 23, 59, 0, 52);
  // The coming midnight is the next day's first hundredth.
  clock.idle_until_event(nobody, console::hundredths_per_day);
  expect_time(clock.now(), 1994, 3, 8, 0, 0, 0, 0);
  // Nobody watches, so none of these steps waited.
  EXPECT_EQ(nobody.waits, 0);
}

TEST(VirtualClock, AJumpStopsAtTheFirstHundredthOfTheDisplaysOwnWork) {
  platform::VirtualClock clock(DateTime{1994, 3, 7, 12, 0, 0, 0});
  Events script(false, 0.3);
  // 4,320,100 is 12:00:01.00, one second ahead; work due at 0.3 s stops the jump there.
  clock.idle_until_event(script, 4'320'100);
  EXPECT_DOUBLE_EQ(clock.seconds_since_start(), 0.3);
  script.due = 0.3051;
  // Work due at 0.3051 s stops the jump at the next hundredth boundary, 0.31 s.
  clock.idle_until_event(script, 4'320'100);
  EXPECT_DOUBLE_EQ(clock.seconds_since_start(), 0.31);
  // Work due now, or already due, leaves one step.
  script.due = 0.2;
  clock.idle_until_event(script, 4'320'100);
  EXPECT_DOUBLE_EQ(clock.seconds_since_start(), 0.32);
  // Work due later than the moment does not hold the jump back.
  script.due = 1e300;
  clock.idle_until_event(script, 4'320'100);
  EXPECT_DOUBLE_EQ(clock.seconds_since_start(), 1.0);
}

TEST(VirtualClock, WatchedIdleStepsMoveAHundredthAndWaitForThePerson) {
  platform::VirtualClock clock(DateTime{1994, 3, 7, 12, 0, 0, 0});
  Events person(true);
  // Each watched call moves one hundredth and waits once, whatever moment it names.
  clock.idle_until_event(person, 4'320'100);
  clock.idle_until_event(person, std::nullopt);
  clock.idle_until_event(person);
  EXPECT_DOUBLE_EQ(clock.seconds_since_start(), 0.03);
  EXPECT_EQ(person.waits, 3);
}

TEST(VirtualClock, WaitUntilJumpsForwardOnly) {
  platform::VirtualClock clock(DateTime{1994, 3, 7, 0, 0, 0, 0});
  clock.wait_until(10.0);
  EXPECT_EQ(clock.seconds_since_start(), 10.0);
  expect_time(clock.now(), 1994, 3, 7, 0, 0, 10, 0);
  clock.wait_until(2.0);
  EXPECT_EQ(clock.seconds_since_start(), 10.0);
  // A moment between microseconds is reached, not fallen short of.
  clock.wait_until(10.0000004);
  EXPECT_GE(clock.seconds_since_start(), 10.0000004);
  // The clock lands on the next whole microsecond, 10.000001 s.
  EXPECT_DOUBLE_EQ(clock.seconds_since_start(), 10.000001);
}

}  // namespace
