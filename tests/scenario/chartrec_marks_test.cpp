#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/mark_requests.h"
#include "events/program_events.h"
#include "platform/clocks/virtual_clock.h"
#include "tests/chartrec_scenario.h"

namespace {

using chartrec_testing::ChartrecRun;
using chartrec_testing::start_keys;

// A listener that keeps marks or not, and the marks it was told.
struct MarkLog : events::ProgramEvents {
  explicit MarkLog(bool takes_in) : takes(takes_in) {}
  bool takes_marks() const override { return takes; }
  void tell(const events::ProgramEvent& event) override {
    if (const auto* scan = std::get_if<events::Scan>(&event)) last_scan = *scan;
    if (const auto* mark = std::get_if<events::Mark>(&event)) {
      marks.push_back(*mark);
      scans_before.push_back(last_scan.number);
    }
  }

  bool takes;
  events::Scan last_scan;
  std::vector<events::Mark> marks;
  std::vector<std::int64_t> scans_before;
};

const std::string blank_row(80, ' ');

// What a digit typed during the recording leaves on the prompt line, the
// script ending (as a break) at the moment looked at.
TEST(ChartrecMarks, ADigitIsAcknowledgedForTwoSecondsWhereMarksAreKept) {
  struct Case {
    bool takes;
    std::string keys;
    std::string row_30;
    std::size_t marks;
  };
  const Case cases[] = {
      {true, "{wait 1}3{wait 1.5}", "Mark 3" + std::string(74, ' '), 1},
      {true, "{wait 1}3{wait 2.2}", blank_row, 1},
      {true, "{wait 1}3{wait 1}7{wait 1.5}", "Mark 7" + std::string(74, ' '), 2},
      {false, "{wait 1}3{wait 1}", blank_row, 0},
  };
  for (const Case& c : cases) {
    MarkLog log(c.takes);
    ChartrecRun run(start_keys() + c.keys, "ch0=dc:1", platform::VirtualClock::default_start, {}, log);
    EXPECT_EQ(run.row(30), c.row_30) << c.keys;
    EXPECT_EQ(log.marks.size(), c.marks) << c.keys;
  }
}

// A mark stands at the scan last taken, at the moment it was typed.
TEST(ChartrecMarks, AMarkIsToldWithItsNumberScanAndElapsedTime) {
  MarkLog log(true);
  ChartrecRun run(start_keys() + "{wait 1.03}9{wait 2}1{wait 0.5}", "ch0=dc:1", platform::VirtualClock::default_start, {},
                  log);
  ASSERT_EQ(log.marks.size(), 2u);
  EXPECT_EQ(log.marks[0].number, 9);
  EXPECT_EQ(log.marks[1].number, 1);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(log.marks[i].scan, log.scans_before[i]);
    EXPECT_GE(log.marks[i].elapsed, static_cast<float>(log.marks[i].scan - 1) * 0.1f);
    EXPECT_LT(log.marks[i].elapsed, static_cast<float>(log.marks[i].scan) * 0.1f + 0.01f);
  }
  EXPECT_NEAR(log.marks[1].elapsed - log.marks[0].elapsed, 2.0, 0.02);
}

// The chart rebuilt after an accepted change has no notice left to clear:
// the prompt line stays as the new chart has it.
TEST(ChartrecMarks, ARebuiltChartForgetsTheNotice) {
  MarkLog log(true);
  ChartrecRun run(start_keys() + "{wait 1}4H5{Enter}{wait 3}", "ch0=dc:1", platform::VirtualClock::default_start, {}, log);
  EXPECT_EQ(log.marks.size(), 1u);
  EXPECT_EQ(run.row(30), blank_row);
}

// A listener that asks for marks from outside, as the web server does,
// when the recording reaches given scans.
struct MarkAsker : MarkLog {
  MarkAsker() : MarkLog(true) {}
  events::MarkRequests* mark_requests() override { return &requests; }
  void tell(const events::ProgramEvent& event) override {
    MarkLog::tell(event);
    const auto* scan = std::get_if<events::Scan>(&event);
    if (scan && scan->number == 10) asked.push_back(requests.ask({4, "door opened"}));
    if (scan && scan->number == 12) asked.push_back(requests.ask({5, ""}));
  }

  events::MarkRequests requests;
  std::vector<bool> asked;
};

// A mark asked for from outside is placed at the loop's next turn as a
// key's, with its number and note, and acknowledged on the prompt line; the
// keys' marks go on beside it.
TEST(ChartrecMarks, AMarkAskedForFromOutsideIsPlacedAsAKeys) {
  MarkAsker log;
  ChartrecRun run(start_keys() + "{wait 3}8{wait 0.5}", "ch0=dc:1", platform::VirtualClock::default_start, {}, log);
  EXPECT_EQ(log.asked, (std::vector<bool>{true, true}));
  ASSERT_EQ(log.marks.size(), 3u);
  EXPECT_EQ(log.marks[0].number, 4);
  EXPECT_EQ(log.marks[0].note, "door opened");
  EXPECT_EQ(log.marks[0].scan, 10);
  EXPECT_EQ(log.marks[1].number, 5);
  EXPECT_EQ(log.marks[1].scan, 12);
  EXPECT_EQ(log.marks[2].number, 8);
  EXPECT_EQ(log.marks[2].note, "");
  EXPECT_EQ(run.row(30), "Mark 8" + std::string(74, ' '));
}

// Where no listener keeps marks, none is taken from outside either.
TEST(ChartrecMarks, NoMarkIsAskedForWhereNoneIsKept) {
  struct Closed : MarkAsker {
    bool takes_marks() const override { return false; }
  } log;
  ChartrecRun run(start_keys() + "{wait 2}", "ch0=dc:1", platform::VirtualClock::default_start, {}, log);
  EXPECT_EQ(log.asked, (std::vector<bool>{false, false}));
  EXPECT_TRUE(log.marks.empty());
}

}  // namespace
