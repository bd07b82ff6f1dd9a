/*
 * Tests host::RealClock against the running system: wait_until reaches the asked moment, idle lets
 * time advance, and now() gives fields in their calendar ranges.
 */
#include <gtest/gtest.h>

#include "host/real_clock.h"

namespace {

TEST(RealClock, WaitUntilReachesTheMomentAskedFor) {
  host::RealClock clock;
  clock.wait_until(0.02);
  EXPECT_GE(clock.seconds_since_start(), 0.02);
  const double before = clock.seconds_since_start();
  clock.idle();
  // Strictly greater, so one idle step must let measurable time pass.
  EXPECT_GT(clock.seconds_since_start(), before);
}

TEST(RealClock, ReadsAValidDateAndTime) {
  host::RealClock clock;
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
