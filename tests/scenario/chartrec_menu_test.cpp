/*
 * Drives the chart recorder's configuration menu through ChartrecRun, which types a key script,
 * optionally against a wiring string such as "base=768", and keeps the final screen, the way the
 * run ended and the log of port accesses. Each test compares whole 80-column rows or fixed slices
 * of them, so column positions matter as much as text. An empty script ends as a user break and
 * Esc as a program end. Several tests rely on the port log staying empty, which shows that menu
 * keys alone never reach the card.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/chartrec_scenario.h"

namespace {

using chartrec_testing::ChartrecRun;
using chartrec_testing::End;

// Callers keep text within 80 characters, since 80 - size() is unsigned and would not go negative.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
std::string blank_row() { return std::string(80, ' '); }

TEST(ChartrecMenu, FirstScreenShowsTheStartUpValues) {
  ChartrecRun run("");
  EXPECT_EQ(run.end, End::user_break);
  // Streaming r names the row that failed; the menu lines take even rows from 6 to 22.
  for (int r : {1, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 24, 25}) EXPECT_EQ(run.row(r), blank_row()) << r;
  EXPECT_EQ(run.row(6), padded(std::string(21, ' ') + "627 CONFIGURATION MENU"));
  // Item lines start after 19 blanks and their values end at the same column, so later tests read
  // the value field alone at offset 46.
  EXPECT_EQ(run.row(10), padded(std::string(19, ' ') + "0) Channel 0               ON"));
  EXPECT_EQ(run.row(12), padded(std::string(19, ' ') + "1) Channel 1               OFF"));
  EXPECT_EQ(run.row(14), padded(std::string(19, ' ') + "2) Plot Rate                10.0 Hz"));
  EXPECT_EQ(run.row(16), padded(std::string(19, ' ') + "3) Averaging                 1"));
  EXPECT_EQ(run.row(18), padded(std::string(19, ' ') + "4) Port Address            560"));
  EXPECT_EQ(run.row(20), padded(std::string(15, ' ') + "Enter) Start"));
  EXPECT_EQ(run.row(22), padded(std::string(17, ' ') + "Esc) Exit program"));
}

TEST(ChartrecMenu, EscEndsTheProgramWithoutAMessage) {
  ChartrecRun run("{Esc}");
  EXPECT_EQ(run.end, End::program_end);
  // Row 6 still showing the title shows that no exit message was written over the menu.
  EXPECT_EQ(run.row(6).substr(21, 22), "627 CONFIGURATION MENU");
}

TEST(ChartrecMenu, ChannelKeysToggleAndOtherKeysOnlyRedraw) {
  // "ON " keeps a trailing blank because the field is as wide as "OFF"; a second 0 toggles channel
  // 0 back.
  EXPECT_EQ(ChartrecRun("0").row(10).substr(46, 3), "OFF");
  EXPECT_EQ(ChartrecRun("00").row(10).substr(46, 3), "ON ");
  EXPECT_EQ(ChartrecRun("1").row(12).substr(46, 3), "ON ");
  ChartrecRun others("xX{Left}{F1}{Space}");
  EXPECT_EQ(others.row(10).substr(46, 3), "ON ");
  EXPECT_EQ(others.row(12).substr(46, 3), "OFF");
  // Keys that only redraw must leave the port log empty.
  EXPECT_TRUE(others.ports.log.empty());
}

TEST(ChartrecMenu, EnterWithBothChannelsOffOnlyRedraws) {
  // Channel 1 starts off, so after 0 both are off and Enter neither starts a recording nor touches
  // the card.
  ChartrecRun run("0{Enter}");
  EXPECT_TRUE(run.ports.log.empty());
  EXPECT_EQ(run.row(6).substr(21, 22), "627 CONFIGURATION MENU");
  EXPECT_EQ(run.row(10).substr(46, 3), "OFF");
}

TEST(ChartrecMenu, PlotRateOrIntervalLineFollowsTheRate) {
  // The rate label is padded to 28 characters and the interval label to 25, so both value fields
  // end at the same column.
  const std::string rate = "2) Plot Rate" + std::string(16, ' ');
  const std::string interval = "2) Plot Interval" + std::string(9, ' ');
  struct Case {
    std::string typed;
    std::string line;
  };
  // Typing 0.5 gives 1 / 0.5 = 2.0 Hz, while 2 and -0.1 stay in seconds; the expected text for
  // 0.01 has a % ahead of 100.0.
  const Case cases[] = {
      {"1.0", rate + " 1.0 Hz"},
      {"0.5", rate + " 2.0 Hz"},
      {"2", interval + "    2.00 seconds"},
      {"", rate + "18.2 Hz"},
      {"0.01", rate + "%100.0 Hz"},
      {"-0.1", interval + "   -0.10 seconds"},
  };
  for (const Case& c : cases) {
    ChartrecRun run("2" + c.typed + "{Enter}");
    EXPECT_EQ(run.row(14), padded(std::string(19, ' ') + c.line)) << c.typed;
  }
}

TEST(ChartrecMenu, IntervalEntryShowsTheMinimumAndTakesTheEntryOnTheSameLine) {
  ChartrecRun run("2");
  // The prompt ends with a blank and the typed entry follows on the same row.
  EXPECT_EQ(run.row(1), padded("ENTER INTERVAL (MIN 0.054945) "));
  ChartrecRun refused("2abc{Enter}");
  // A non-numeric entry stays on row 1 and draws Redo from start two rows below.
  EXPECT_EQ(refused.row(1), padded("ENTER INTERVAL (MIN 0.054945) abc"));
  EXPECT_EQ(refused.row(3), padded("Redo from start"));
  EXPECT_EQ(refused.row(4), blank_row());
}

TEST(ChartrecMenu, IntervalWithoutASingleRateIsAskedAgainAndChangesNothing) {
  // After 1E-39 the prompt is shown again with nothing after it.
  ChartrecRun asked("21E-39{Enter}");
  EXPECT_EQ(asked.row(1), padded("ENTER INTERVAL (MIN 0.054945) "));
  EXPECT_EQ(asked.row(2), blank_row());
  // A refused 1E-39 is asked again, and the 0.5 that answers it leaves 2.0 Hz, not the earlier 2
  // s.
  ChartrecRun kept("22{Enter}21E-39{Enter}0.5{Enter}");
  EXPECT_EQ(kept.row(14).substr(19, 35), "2) Plot Rate                 2.0 Hz");
}

TEST(ChartrecMenu, AveragingIsAskedAgainUntilFrom1To5000) {
  ChartrecRun asking("35001{Enter}");
  EXPECT_EQ(asking.row(3), padded("ENTER AVERAGING (1-5000)? "));
  EXPECT_EQ(asking.row(4), blank_row());
  struct Case {
    std::string keys;
    std::string field;
  };
  // 0, -3, an empty entry and 5001 are each asked again until 7; 2.5 is shown as 2, while 0.4 is
  // asked again.
  const Case cases[] = {
      {"35000{Enter}", "5000"},
      {"30{Enter}-3{Enter}{Enter}5001{Enter}7{Enter}", "   7"},
      {"32.5{Enter}", "   2"},
      {"30.4{Enter}12{Enter}", "  12"},
  };
  for (const Case& c : cases) {
    ChartrecRun run(c.keys);
    EXPECT_EQ(run.row(16).substr(45, 4), c.field) << c.keys;
  }
}

TEST(ChartrecMenu, AddressConfirmedWithEnterStartsTheRecordingAtOnce) {
  // The wiring puts the card at 768, so the address answers and the second Enter goes straight to
  // the file-name prompt.
  ChartrecRun run("4768{Enter}{Enter}", "base=768");
  EXPECT_EQ(run.row(13).substr(19, 25), "Enter name for disk file,");
  EXPECT_EQ(run.row(15).substr(19, 28), "or just enter for no file ? ");
}

TEST(ChartrecMenu, AddressConfirmedWithSpaceGoesBackToTheMenu) {
  ChartrecRun run("4768{Enter}{Space}", "base=768");
  EXPECT_EQ(run.row(18).substr(19, 30), "4) Port Address            768");
}

TEST(ChartrecMenu, GivingUpAtTheNotFoundDialogueReturnsToTheMenu) {
  // Nothing answers at 700; two Spaces give up and the menu keeps 700.
  ChartrecRun from_entry("4700{Enter}{Space}{Space}");
  EXPECT_EQ(from_entry.row(6).substr(21, 22), "627 CONFIGURATION MENU");
  EXPECT_EQ(from_entry.row(18).substr(19, 30), "4) Port Address            700");
  // The start-up address 560 does not answer a card at 768; giving up returns to the text-mode
  // menu.
  ChartrecRun from_start("{Enter}{Space}", "base=768");
  EXPECT_EQ(from_start.row(6).substr(21, 22), "627 CONFIGURATION MENU");
  EXPECT_EQ(from_start.screen().mode(), console::ScreenMode::text);
}

TEST(ChartrecMenu, ReEnteredAddressThatAnswersGoesOnWithTheStart) {
  // Esc at the dialogue takes a new address; 768 answers and Space carries on with the start.
  ChartrecRun run("{Enter}{Esc}768{Enter}{Space}", "base=768");
  EXPECT_EQ(run.row(13).substr(19, 25), "Enter name for disk file,");
}

}  // namespace
