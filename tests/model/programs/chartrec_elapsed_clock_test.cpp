#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "chartrec/elapsed_clock.h"
#include "console/console.h"
#include "tests/fakes.h"

namespace {

// The recorder's clock over a host clock that the test sets.
struct ChartrecElapsedClock : ::testing::Test {
  void set(int day, int hour, int minute, int second, int hundredth = 0) {
    host.clock = {1994, 3, day, hour, minute, second, hundredth};
  }
  // A recording's start as the recording start and the first sweep make it.
  void start_recording_clock() {
    clock.restart(console);
    clock.take_origin(console);
  }

  fakes::FakeHost host;
  fakes::FakeGlyphs glyphs;
  fakes::FakeFileSystem files;
  console::Console console{host.roles(), glyphs, files, {.name = "chartrec", .watches_break_keys = true, .reports_line_number = true}};
  chartrec::ElapsedClock clock;
};

TEST_F(ChartrecElapsedClock, SameDateGivesTimeOfDayMinusTheOrigin) {
  set(7, 9, 0, 0);
  start_recording_clock();
  EXPECT_TRUE(clock.has_origin());
  set(7, 9, 1, 2, 50);
  clock.update(console);
  EXPECT_FLOAT_EQ(clock.seconds(), 62.5f);
}

TEST_F(ChartrecElapsedClock, MidnightAddsOneDay) {
  set(7, 23, 53, 20);
  start_recording_clock();
  EXPECT_EQ(clock.at(86000.0f), 0.0f);
  set(8, 0, 0, 10);
  clock.update(console);
  EXPECT_EQ(clock.seconds(), 410.0f);
  set(9, 0, 0, 10);
  clock.update(console);
  EXPECT_EQ(clock.seconds(), 86810.0f);
}

TEST_F(ChartrecElapsedClock, AnyChangeOfDateAddsOneDayOnly) {
  set(7, 12, 0, 0);
  start_recording_clock();
  set(14, 12, 0, 0);
  clock.update(console);
  EXPECT_EQ(clock.seconds(), 86400.0f);
  set(2, 12, 0, 0);
  clock.update(console);
  EXPECT_EQ(clock.seconds(), 172800.0f);
}

// Before any recording the clock has seen no date: its first update adds
// a day, and the next on the same date none.
TEST_F(ChartrecElapsedClock, FirstUpdateOfARunSeesADateChange) {
  EXPECT_FALSE(clock.has_origin());
  set(7, 12, 0, 0);
  clock.update(console);
  EXPECT_EQ(clock.seconds(), 43200.0f + 86400.0f);
  set(7, 12, 0, 1);
  clock.update(console);
  EXPECT_EQ(clock.seconds(), 43201.0f + 86400.0f);
}

// A new recording takes a new origin and forgets the days of the last one.
TEST_F(ChartrecElapsedClock, RestartWaitsForANewOrigin) {
  set(7, 23, 59, 0);
  start_recording_clock();
  set(8, 0, 1, 0);
  clock.update(console);
  ASSERT_EQ(clock.seconds(), 120.0f);
  clock.restart(console);
  EXPECT_FALSE(clock.has_origin());
  clock.take_origin(console);
  clock.update(console);
  EXPECT_EQ(clock.seconds(), 0.0f);
}

TEST_F(ChartrecElapsedClock, WaitEndsAtTheDeadlineAndNotBefore) {
  set(7, 12, 0, 0);
  start_recording_clock();
  clock.start_settling(console, -1.0f);
  clock.wait_until_settled(console);
  EXPECT_EQ(host.idle_steps, 0);
  EXPECT_EQ(clock.seconds(), 0.0f);
  clock.start_settling(console, 0.15f);
  clock.wait_until_settled(console);
  EXPECT_EQ(host.idle_steps, 16);
  EXPECT_GE(clock.seconds(), 0.15f);
  // Each step names the hundredth at which the deadline is reached.
  EXPECT_EQ(host.idle_moments, std::vector<std::optional<console::DayHundredth>>(16, 4'320'016));
}

}  // namespace
