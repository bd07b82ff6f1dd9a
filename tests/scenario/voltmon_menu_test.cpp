/*
 * Drives the meter through its menu with scripted keys and checks the screen, the cursor and the
 * control words written to the board. MeterFixture runs the keys against a simulated board whose
 * wiring text sets the signals and clock. Each test then reads rows of the screen or the port
 * access log. Control words are compared only after the eight that start-up writes, so a case sees
 * just what its menu item wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/voltmon_fixture.h"

namespace {

using testing_support::MeterEnd;
using testing_support::MeterFixture;
using testing_support::readout_fields;

// The control words written during a run whose start-up (presence test and
// calibration) wrote the first eight.
std::vector<int> words_after_start_up(const MeterFixture& f) {
  // Needs at least eight logged words; with fewer, the start would lie past the end.
  const auto all = f.control_words();
  return {all.begin() + 8, all.end()};
}

std::vector<std::string> screen_rows(const MeterFixture& f) {
  std::vector<std::string> rows;
  // Takes every row, 1 to 25, so two screens compare row by row.
  for (int row = 1; row <= 25; ++row) rows.push_back(f.full_row(row));
  return rows;
}

TEST(MeterMenu, ShowsTheSevenItemsTheClockAndTheSelectPrompt) {
  MeterFixture f;
  // After YM the script runs out with the menu showing, which the fixture reports as stopped.
  EXPECT_EQ(f.run("YM"), MeterEnd::stopped);
  EXPECT_EQ(f.full_row(1).substr(0, 43), "(1)  # points to average (1-32767):     1  ");
  EXPECT_EQ(f.full_row(2).substr(0, 43), "(2)  input channel                      0  ");
  EXPECT_EQ(f.full_row(3).substr(0, 43), "(3)  digital output code (0-15)         0  ");
  EXPECT_EQ(f.row(4), "(4)  input mode                        bipolar");
  EXPECT_EQ(f.row(5), "(5)  recalibrate");
  EXPECT_EQ(f.row(6), "(6)  exit program");
  EXPECT_EQ(f.row(7), "(7)  resume operation");
  EXPECT_EQ(f.row(8), "");
  EXPECT_EQ(f.full_row(9).substr(0, 9), "Select?  ");
  EXPECT_EQ(f.row(10), "");
  EXPECT_EQ(f.row(25), "         A/D clock = 3.58 MHz");
  // The cursor waits right after "Select?  ", at column 9 of row 9.
  EXPECT_EQ(f.console.screen().raw_cursor_row(), 9);
  EXPECT_EQ(f.console.screen().raw_cursor_column(), 9);
}

TEST(MeterMenu, ClockClassFollowsTheCalibrationTime) {
  // The clock speed is set in the wiring; the class shown must follow from it.
  for (const auto& [wiring, text] : {std::pair{"clock=895k", "895 KHz"}, std::pair{"clock=224k", "224 KHz"}}) {
    MeterFixture f(wiring);
    f.run("YM");
    EXPECT_EQ(f.row(25), std::string("         A/D clock = ") + text) << wiring;
  }
}

TEST(MeterMenu, SelectionsOutsideTheItemsRedrawTheMenuUnchanged) {
  MeterFixture first;
  first.run("YM");
  MeterFixture redrawn;
  // Selections 0, 8 and -3 each only redraw: the whole screen must equal a menu opened once, and
  // no control word is written.
  EXPECT_EQ(redrawn.run("YM0\r8\r-3\r"), MeterEnd::stopped);
  EXPECT_EQ(screen_rows(redrawn), screen_rows(first));
  EXPECT_EQ(words_after_start_up(redrawn), std::vector<int>{});
}

struct ChannelCase {
  std::string keys;
  std::string readout;  // row 3 after resuming
  std::vector<int> words;
};

// Names the case in test listings instead of a dump of its bytes.
void PrintTo(const ChannelCase& c, std::ostream* out) { *out << testing::PrintToString(c.keys); }

class ChannelToggle : public testing::TestWithParam<ChannelCase> {};

// Channel 0 reads +1 V and channel 1 -1 V; a line on +1 V precedes the menu,
// so a kept minimum or maximum would show.
TEST_P(ChannelToggle, WritesTheControlWordAndResetsMinimumAndMaximum) {
  MeterFixture f("ch0=dc:1,ch1=dc:-1");
  f.run(GetParam().keys);
  EXPECT_EQ(f.row(3), GetParam().readout);
  EXPECT_EQ(words_after_start_up(f), GetParam().words);
}

// Item 2 toggles the channel and 7 resumes. One toggle reads channel 1 at -1 V and writes 144; a
// second toggle goes back to +1 V and also writes 128.
INSTANTIATE_TEST_SUITE_P(
    Meter, ChannelToggle,
    testing::Values(ChannelCase{"YM2\r7\r", "  419430   -1.00000   -1.00000   -1.00000    0.00000", {144}},
                    ChannelCase{"YM2\r7\rM2\r7\r", "  629146    1.00000    1.00000    1.00000    0.00000", {144, 128}}));

struct OutputCodeCase {
  std::string entry;
  std::string shown;
  int word;
};

// Names the case in test listings instead of a dump of its bytes.
void PrintTo(const OutputCodeCase& c, std::ostream* out) { *out << testing::PrintToString(c.entry); }

class DigitalOutputCode : public testing::TestWithParam<OutputCodeCase> {};

// Negative entries are brought into 0 to 15 like positive ones.
TEST_P(DigitalOutputCode, TakesTheRemainderBy16) {
  MeterFixture f;
  // Item 3 takes the code; its shown value sits at columns 39 to 42 of row 3.
  f.run("YM3\r" + GetParam().entry + "\r");
  EXPECT_EQ(f.full_row(3).substr(39, 4), GetParam().shown);
  EXPECT_EQ(words_after_start_up(f), std::vector<int>{GetParam().word});
}

// Each word is 128 plus the code shown; -20 gives 12 because -20 + 32 = 12, the remainder in 0 to
// 15.
INSTANTIATE_TEST_SUITE_P(Meter, DigitalOutputCode,
                         testing::Values(OutputCodeCase{"20", " 4  ", 132}, OutputCodeCase{"16", " 0  ", 128},
                                         OutputCodeCase{"15", " 15 ", 143}, OutputCodeCase{"-1", " 15 ", 143},
                                         OutputCodeCase{"-20", " 12 ", 140}));

struct KeptCase {
  std::string menu_keys;  // after M, up to and including the resume
  bool kept;
};

// Names the case in test listings instead of a dump of its bytes.
void PrintTo(const KeptCase& c, std::ostream* out) { *out << testing::PrintToString(c.menu_keys); }

class MinimumAndMaximumAcrossTheMenu : public testing::TestWithParam<KeptCase> {};

// Five noisy lines, the menu, then one line at row 3 of the redrawn screen.
TEST_P(MinimumAndMaximumAcrossTheMenu, ResetOrKeptByItem) {
  MeterFixture before("ch0=noise:1");
  // This run without the menu leaves its last line at row 7; that line's minimum and maximum are
  // what a kept pair would extend.
  before.run(std::string(testing_support::start_averaging_100) + "xxxx");
  const auto last_before = readout_fields(before.row(7));
  MeterFixture f("ch0=noise:1");
  f.run(testing_support::start_averaging_100 + std::string("xxxxM") + GetParam().menu_keys);
  EXPECT_EQ(f.row(1), "  Count     Volts      Min         Max        Spread");
  const auto line = readout_fields(f.row(3));
  const double volts = std::stod(line.volts);
  if (GetParam().kept) {
    // Kept: the new line's minimum and maximum fold its own reading into those from before the
    // menu.
    EXPECT_EQ(std::stod(line.minimum), std::min(volts, std::stod(last_before.minimum)));
    EXPECT_EQ(std::stod(line.maximum), std::max(volts, std::stod(last_before.maximum)));
  } else {
    EXPECT_EQ(std::stod(line.minimum), volts);
    EXPECT_EQ(std::stod(line.maximum), volts);
  }
  // Only one line follows the resume, at row 3, so row 4 is empty and holds the cursor.
  EXPECT_EQ(f.row(4), "");
  EXPECT_EQ(f.console.screen().raw_cursor_row(), 4);
}

// Resuming alone or setting the output code keeps the pair. Setting points, recalibrating, or
// toggling the input mode twice resets it.
INSTANTIATE_TEST_SUITE_P(Meter, MinimumAndMaximumAcrossTheMenu,
                         testing::Values(KeptCase{"7\r", true}, KeptCase{"3\r5\r7\r", true},
                                         KeptCase{"1\r1\r7\r", false}, KeptCase{"5\r7\r", false},
                                         KeptCase{"4\r4\r7\r", false}));

TEST(MeterMenu, InputModeRecalibratesInTheUnipolarRange) {
  MeterFixture f;
  EXPECT_EQ(f.run("YM4\r"), MeterEnd::stopped);
  // Item 4 writes these seven words, the recalibration in the new range among them, before the
  // menu is redrawn.
  EXPECT_EQ(words_after_start_up(f), (std::vector<int>{48, 112, 48, 32, 96, 32, 0}));
  EXPECT_EQ(f.row(4), "(4)  input mode                        unipolar");
  EXPECT_EQ(f.row(25), "         A/D clock = 3.58 MHz");
}

TEST(MeterMenu, UnipolarReadingsAfterResuming) {
  MeterFixture f("ch0=dc:2.5");
  f.run("YM4\r7\r");
  EXPECT_EQ(f.row(3), "  524288    2.50000    2.50000    2.50000    0.00000");
}

TEST(MeterMenu, PointsToAverageBelowOneAreAskedAgain) {
  MeterFixture f;
  f.run("YM1\r0\r");
  // The entry 0 is echoed, and the prompt is asked again on the next row.
  EXPECT_EQ(f.row(11), "# points to average ? 0");
  EXPECT_EQ(f.row(12), "# points to average ?");
}

// After resuming, one block reads the data ports three times between the
// status reads of two readout lines.
TEST(MeterMenu, PointsToAverageSetTheBlockSize) {
  MeterFixture f;
  // -5 is refused and 3 is taken before resuming.
  f.run("YM1\r-5\r3\r7\r");
  const auto& log = f.ports.log;
  auto is_status_read = [](const auto& access) { return !access.write && access.port == 563; };
  // Searching back from the log's end, the last status read and the one before it bound the final
  // block; the reads of port 562 between them are counted.
  const auto last_status = std::find_if(log.rbegin(), log.rend(), is_status_read);
  const auto status_before = std::find_if(last_status + 1, log.rend(), is_status_read);
  const auto high_reads = std::count_if(last_status, status_before, [](const auto& access) {
    return !access.write && access.port == 562;
  });
  EXPECT_EQ(high_reads, 3);
}

TEST(MeterMenu, ExitClearsTheScreenAndEndsAtRow23) {
  MeterFixture f;
  EXPECT_EQ(f.run("YM6\r"), MeterEnd::program_end);
  // Exit blanks all 25 rows and leaves the cursor at row 23, column 1.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(f.row(row), "") << "row " << row;
  EXPECT_EQ(f.console.screen().raw_cursor_row(), 23);
  EXPECT_EQ(f.console.screen().raw_cursor_column(), 1);
}

}  // namespace
