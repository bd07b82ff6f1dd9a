/*
 * Tests RealClock against the machine's own clock. wait_until blocks until seconds_since_start
 * reaches the value asked for, and idle lets some time pass. idle_until waits for a moment given
 * in hundredths of the day, and now returns a calendar date and time with every field in range.
 */
#include <gtest/gtest.h>

#include "console/time_of_day.h"
#include "platform/clocks/real_clock.h"

namespace {

TEST(RealClock, WaitUntilReachesTheMomentAskedFor) {
  platform::RealClock clock;
  clock.wait_until(0.02);
  EXPECT_GE(clock.seconds_since_start(), 0.02);
  const double before = clock.seconds_since_start();
  clock.idle();
  // idle must let time advance, so the later reading is strictly greater.
  EXPECT_GT(clock.seconds_since_start(), before);
}

TEST(RealClock, AnIdleStepThatNamesAMomentEndsNotBeforeIt) {
  platform::RealClock clock;
  // Three hundredths ahead is short enough for the test but still a moment not yet reached.
  const console::DayHundredth moment = console::day_hundredth(clock.now()) + 3;
  // Too close to midnight, the moment would be the next day's.
  if (moment >= console::hundredths_per_day) GTEST_SKIP() << "too close to midnight";
  clock.idle_until(moment);
  // The day hundredth read after the wait must have reached the moment, not fallen short of it.
  EXPECT_GE(console::day_hundredth(clock.now()), moment);
}

TEST(RealClock, ReadsAValidDateAndTime) {
  platform::RealClock clock;
  const console::DateTime t = clock.now();
  EXPECT_GE(t.year, 2020);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.day, 1);
  EXPECT_LE(t.day, 31);
  EXPECT_LE(t.hour, 23);
  EXPECT_LE(t.minute, 59);
  EXPECT_LE(t.second, 59);
  EXPECT_LE(t.hundredth, 99);
}

}  // namespace
