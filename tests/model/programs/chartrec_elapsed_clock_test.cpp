#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "chartrec/elapsed_clock.h"
#include "chartrec/recorder.h"
#include "console/console.h"
#include "tests/fakes.h"

namespace {

// No board answers: the clock never touches the ports.
class NoPorts : public board::PortIo {
 public:
  std::uint8_t read_port(std::uint16_t) override { return 0xFF; }
  void write_port(std::uint16_t, std::uint8_t) override {}
};

// The recorder's clock over a host clock that the test sets.
struct ChartrecElapsedClock : ::testing::Test {
  void set(int day, int hour, int minute, int second, int hundredth = 0) {
    host.clock = {1994, 3, day, hour, minute, second, hundredth};
  }
  // A recording's start as the recording start and the first sweep make it.
  void start_recording_clock() {
    r.clock_date = console.today_text();
    r.day_offset = 0.0f;
    r.time_origin = console.seconds_since_midnight();
  }

  fakes::FakeHost host;
  fakes::FakeGlyphs glyphs;
  fakes::FakeFileSystem files;
  console::Console console{host.roles(), glyphs, files, {.name = "chartrec", .watches_break_keys = true, .reports_line_number = true}};
  NoPorts ports;
  chartrec::Recorder r{console, ports, events::no_listener()};
};

TEST_F(ChartrecElapsedClock, SameDateGivesTimeOfDayMinusTheOrigin) {
  set(7, 9, 0, 0);
  start_recording_clock();
  set(7, 9, 1, 2, 50);
  chartrec::update_elapsed_time(r);
  EXPECT_FLOAT_EQ(r.elapsed_time, 62.5f);
  EXPECT_EQ(r.day_offset, 0.0f);
}

TEST_F(ChartrecElapsedClock, MidnightAddsOneDay) {
  set(7, 23, 53, 20);
  start_recording_clock();
  EXPECT_EQ(r.time_origin, 86000.0f);
  set(8, 0, 0, 10);
  chartrec::update_elapsed_time(r);
  EXPECT_EQ(r.elapsed_time, 410.0f);
  set(9, 0, 0, 10);
  chartrec::update_elapsed_time(r);
  EXPECT_EQ(r.day_offset, 172800.0f);
}

TEST_F(ChartrecElapsedClock, AnyChangeOfDateAddsOneDayOnly) {
  set(7, 12, 0, 0);
  start_recording_clock();
  set(14, 12, 0, 0);
  chartrec::update_elapsed_time(r);
  EXPECT_EQ(r.elapsed_time, 86400.0f);
  set(2, 12, 0, 0);
  chartrec::update_elapsed_time(r);
  EXPECT_EQ(r.elapsed_time, 172800.0f);
}

TEST_F(ChartrecElapsedClock, FirstUpdateOfARunSeesADateChange) {
  set(7, 12, 0, 0);
  chartrec::update_elapsed_time(r);
  EXPECT_EQ(r.day_offset, 86400.0f);
  EXPECT_EQ(r.clock_date, "03-07-1994");
}

TEST_F(ChartrecElapsedClock, WaitEndsAtTheDeadlineAndNotBefore) {
  set(7, 12, 0, 0);
  start_recording_clock();
  r.settle_deadline = -1.0f;
  chartrec::wait_until_deadline(r);
  EXPECT_EQ(host.idle_steps, 0);
  EXPECT_EQ(r.elapsed_time, 0.0f);
  r.settle_deadline = 0.15f;
  chartrec::wait_until_deadline(r);
  EXPECT_EQ(host.idle_steps, 16);
  EXPECT_GE(r.elapsed_time, 0.15f);
  // Each step names the hundredth at which the deadline is reached.
  EXPECT_EQ(host.idle_moments, std::vector<std::optional<console::DayHundredth>>(16, 4'320'016));
}

}  // namespace
