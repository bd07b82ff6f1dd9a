/*
 * Checks keys typed during a chartrec recording. P, M, H and V open a prompt on row 30; an
 * accepted answer redraws the chart with the new legend and restarts the sweep, while a refused
 * one blanks the prompt and changes nothing. It also covers what the prompt echoes, the right-edge
 * limit, keys that are ignored, E closing the data file so a new recording appends to it, and
 * settings lasting into the next recording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/chartrec_scenario.h"

namespace {

using chartrec_testing::ChartrecRun;
using chartrec_testing::End;
using chartrec_testing::records;
using chartrec_testing::start_keys;

const std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Starts a recording without a file and types the keys a second into it.
std::string recording_then(const std::string& keys) { return start_keys("") + "{wait 1}" + keys; }

// Row 29 holds "SCAN #" followed by the count in characters 6 to 12.
int shown_scan_count(const ChartrecRun& run) { return std::atoi(run.row(29).substr(6, 7).c_str()); }

TEST(ChartrecKeys, AcceptedChangesRedrawTheChartWithTheNewLegend) {
  struct Case {
    std::string keys;
    int row;
    int column;
    std::string legend;
  };
  // Lowercase letters work. "P-" alone reads as 0. Non-number keys are dropped, so "P1a2" gives
  // 12. Backspace removes the last digit, so "12", Backspace, "5" gives 15. A positive minus full
  // scale is accepted.
  const Case cases[] = {
      {"P2500{Enter}", 28, 28, "Plus  FS   2500.000 mv  "},
      {"p2500{Enter}", 28, 28, "Plus  FS   2500.000 mv  "},
      {"P-{Enter}", 28, 28, "Plus  FS      0.000 mv  "},
      {"M4999{Enter}", 29, 28, "Minus FS   4999.000 mv"},
      {"H30{Enter}", 28, 55, "Horiz    30.000 sec/div"},
      {"V250{Enter}", 29, 55, "Vert    250.000 mv/div"},
      {"P1a2{Enter}", 28, 28, "Plus  FS     12.000 mv  "},
      {"P12{Backspace}5{Enter}", 28, 28, "Plus  FS     15.000 mv  "},
  };
  for (const Case& c : cases) {
    ChartrecRun run(recording_then(c.keys + "{wait 0.5}"));
    EXPECT_EQ(run.row(c.row).substr(c.column - 1, c.legend.size()), c.legend) << c.keys;
    EXPECT_EQ(run.row(30), blanks(80)) << c.keys;
    // More than 10 scans shows the count carried on across the redraw.
    EXPECT_GT(shown_scan_count(run), 10) << c.keys;
  }
}

TEST(ChartrecKeys, AcceptedChangeRestartsTheSweepButNotTheCount) {
  ChartrecRun run(recording_then("V250{Enter}{wait 0.3}"));
  // Three or four scans since the redraw: the pen is near the left edge,
  // while the count goes on from the scans before.
  EXPECT_GT(shown_scan_count(run), 10);
  // The new stroke has reached column 2 but not column 8, so the pen restarted from the left.
  EXPECT_TRUE(run.rows_in_colour(8, 10).empty());
  EXPECT_FALSE(run.rows_in_colour(2, 10).empty());
  // Grid step 10 rows: 399 / (10 V / 0.25 V).
  std::vector<int> dots;
  for (int y = 0; y <= 399; y += 10) dots.push_back(y);
  EXPECT_EQ(run.rows_in_colour(100, 15), dots);
}

TEST(ChartrecKeys, RefusedAnswersBlankThePromptLineAndChangeNothing) {
  // Answers out of range or order, zero, negative or empty.
  const std::string refused[] = {"P-6000{Enter}", "M5000{Enter}", "H0{Enter}", "H{Enter}", "V-5{Enter}", "P{Enter}"};
  for (const std::string& keys : refused) {
    ChartrecRun run(recording_then(keys + "{wait 0.5}"));
    EXPECT_EQ(run.row(30), blanks(80)) << keys;
    EXPECT_EQ(run.row(28).substr(27, 24), "Plus  FS   5000.000 mv  ") << keys;
    EXPECT_EQ(run.row(29).substr(27, 22), "Minus FS  -5000.000 mv") << keys;
    EXPECT_EQ(run.row(28).substr(54, 23), "Horiz    10.000 sec/div") << keys;
    EXPECT_EQ(run.row(29).substr(54, 22), "Vert   1000.000 mv/div") << keys;
    // The sweep went on from where it was.
    EXPECT_FALSE(run.rows_in_colour(12, 10).empty()) << keys;
  }
}

TEST(ChartrecKeys, PromptEchoesOnlyTheCharactersOfANumber) {
  // Only digits and "+-." are echoed. A Backspace on an empty answer does nothing, and "a", ",",
  // "/", "x", Escape and Left leave no trace.
  ChartrecRun run(recording_then("V{Backspace}1a+-.,/9x{Esc}{Left}"));
  EXPECT_EQ(run.row(30), "Enter vertical index (mv) 1+-.9" + blanks(49));
  EXPECT_EQ(run.colour(30, 1), 7);
  ChartrecRun erased(recording_then("V12{Backspace}"));
  EXPECT_EQ(erased.row(30), "Enter vertical index (mv) 1" + blanks(53));
  // The 26-character prompt puts the remaining digit at column 27, so the cursor stands at 28.
  EXPECT_EQ(erased.screen().raw_cursor_column(), 28);
}

TEST(ChartrecKeys, EchoStopsAtTheRightEdgeAndBackspaceStillWorks) {
  const std::string prompt = "Enter positive full scale (mv) ";
  const std::string long_entry(60, '1');
  ChartrecRun full(recording_then("P" + long_entry));
  // 31 prompt characters plus 49 digits fill all 80 columns, and the extra keys are not echoed.
  EXPECT_EQ(full.row(30), prompt + std::string(49, '1'));
  EXPECT_EQ(full.row(29).substr(0, 6), "SCAN #");
  ChartrecRun edited(recording_then("P" + long_entry + "{Backspace}{Backspace}2"));
  EXPECT_EQ(edited.row(30), prompt + std::string(47, '1') + "2 ");
  // Refused (beyond the single range): only columns 1 to 70 are blanked.
  ChartrecRun refused(recording_then("P" + long_entry + "{Enter}{wait 0.2}"));
  // The refusal blanks columns 1 to 70, so the last 10 echoed digits stay.
  EXPECT_EQ(refused.row(30), blanks(70) + std::string(10, '1'));
  EXPECT_EQ(refused.row(28).substr(27, 24), "Plus  FS   5000.000 mv  ");
}

TEST(ChartrecKeys, OtherKeysAreIgnored) {
  ChartrecRun run(recording_then("x{Left}{F1}Q{wait 0.5}"));
  EXPECT_EQ(run.row(30), blanks(80));
  EXPECT_GT(shown_scan_count(run), 13);
  EXPECT_FALSE(run.rows_in_colour(12, 10).empty());
}

TEST(ChartrecKeys, ExitClosesTheFileAndANewRecordingAppends) {
  ChartrecRun run(start_keys() + "{wait 1}E" + start_keys() + "{wait 1}e");
  EXPECT_EQ(run.screen().mode(), console::ScreenMode::text);
  EXPECT_EQ(run.row(6).substr(21, 22), "627 CONFIGURATION MENU");
  const std::vector<std::string> lines = records(run.data_file());
  ASSERT_GT(lines.size(), 15u);
  std::size_t second_start = 0;
  // A record starting with 0.00 s marks a recording's start; the last one found must sit well
  // inside the file, after the first recording's lines.
  for (std::size_t n = 1; n < lines.size(); ++n) {
    if (lines[n].substr(0, 9) == "    0.00 ") second_start = n;
  }
  EXPECT_GT(second_start, 8u);
  EXPECT_LT(second_start, lines.size() - 8);
  // The appended file ends in CR LF.
  EXPECT_EQ(run.data_file().substr(run.data_file().size() - 2), "\r\n");
}

TEST(ChartrecKeys, SettingsChangedDuringARecordingStayForTheNext) {
  // The plus full scale set in the first recording shows in the second one's legend.
  ChartrecRun run(recording_then("P2500{Enter}{wait 0.5}E") + start_keys("") + "{wait 0.2}");
  EXPECT_EQ(run.screen().mode(), console::ScreenMode::chart);
  EXPECT_EQ(run.row(28).substr(27, 24), "Plus  FS   2500.000 mv  ");
}

}  // namespace
