/*
 * Tests the time of day kept in hundredths: their conversion to single-precision seconds, and the
 * search for the first hundredth whose reading satisfies a wait condition. It also tests how the
 * console's idle calls report, through the fake host, the hundredth each clock wait ends at. Key
 * waits and break keys are covered too.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "console/key.h"
#include "console/time_of_day.h"
#include "tests/fakes.h"

namespace {

using console::DayHundredth;
using console::hundredths_per_day;

TEST(TimeOfDay, ReadingsFallOnSinglePrecisionValues) {
  EXPECT_EQ(console::seconds_of_day(0), 0.0f);
  // 4,320,005 hundredths is 43200.05 s, which single precision holds as 43200.05078125.
  EXPECT_EQ(console::seconds_of_day(4'320'005), 43200.05078125f);
  EXPECT_EQ(console::seconds_of_day(8'639'999), 86399.9921875f);
  // 12:00:00.05 gives 12 × 360,000 + 5 = 4,320,005.
  EXPECT_EQ(console::day_hundredth({1994, 3, 7, 12, 0, 0, 5}), 4'320'005);
}

// Late in the day several hundredths read the same value: the wait ends at
// the first of them, never at one that still reads too little.
TEST(TimeOfDay, FirstHundredthReachedIsTheFirstReadingThatEndsTheWait) {
  const float thresholds[] = {0.0f, 0.01f, 12.34f, 43200.05f, 70000.01f, 70000.02f, 86399.99f};
  for (const float threshold : thresholds) {
    const auto reached = [threshold](float t) { return t >= threshold; };
    const DayHundredth first = console::first_hundredth_reached(reached);
    ASSERT_LT(first, hundredths_per_day) << threshold;
    EXPECT_TRUE(reached(console::seconds_of_day(first))) << threshold;
    if (first > 0) {
      EXPECT_FALSE(reached(console::seconds_of_day(first - 1))) << threshold;
    }
  }
  // When no hundredth of the day satisfies the condition, the result is hundredths_per_day, one
  // past the last.
  EXPECT_EQ(console::first_hundredth_reached([](float) { return false; }), hundredths_per_day);
  EXPECT_EQ(console::first_hundredth_reached([](float t) { return t >= std::numeric_limits<float>::infinity(); }),
            hundredths_per_day);
}

class IdleMomentsTest : public ::testing::Test, protected fakes::TestConsole {
 protected:
  // The recorder console, with its clock starting at noon.
  IdleMomentsTest() : TestConsole(fakes::recorder_identity()) { host.clock = {1994, 3, 7, 12, 0, 0, 0}; }
};

TEST_F(IdleMomentsTest, AWaitForTheClockNamesTheHundredthItEndsAt) {
  console.idle_until([](float t) { return t >= 43200.5f; });
  console.idle_within_operation_until([](float t) { return t >= 43201.0f; });
  console.idle();
  // The two clock waits name 43200.5 s and 43201.0 s as hundredths 4,320,050 and 4,320,100. The
  // plain idle() adds a third step but names no moment.
  const std::vector<std::optional<DayHundredth>> named = {4'320'050, 4'320'100};
  EXPECT_EQ(host.idle_moments, named);
  EXPECT_EQ(host.idle_steps, 3);
}

TEST_F(IdleMomentsTest, WaitsForAKeyNameNoMoment) {
  host.type(console::KeyEvent{console::KeyEvent::Kind::ctrl_numlock, 0});
  host.type(console::KeyEvent::character('z'), 2);
  host.type(console::KeyEvent::character('y'), 4);
  console.idle_until_key();
  EXPECT_EQ(console.wait_key(), console::Key::character('y'));
  // Each idle step of a key wait is recorded as nullopt, with no hundredth named.
  EXPECT_EQ(host.idle_moments, std::vector<std::optional<DayHundredth>>(4, std::nullopt));
}

TEST_F(IdleMomentsTest, BreakKeysActInAWaitForTheClockButNotWithinAnOperation) {
  host.type(console::KeyEvent{console::KeyEvent::Kind::ctrl_break, 0});
  // Within an operation, a queued Ctrl-Break does not end the wait; a plain clock wait throws
  // UserBreak for it.
  EXPECT_NO_THROW(console.idle_within_operation_until([](float) { return false; }));
  EXPECT_THROW(console.idle_until([](float) { return false; }), console::UserBreak);
}

}  // namespace
