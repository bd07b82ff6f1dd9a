/*
 * Tests the board's base-address dialogues against a simulated board and queued keystrokes. The
 * cases cover decoding a DIP switch string, the ten-second presence test, typed address entry with
 * its continue prompt, the not-found retry prompt and the Y/N confirmation. Each case builds a
 * fixture whose wiring string says where the simulated board answers and queues every key before
 * calling the dialogue. It then checks the returned PresenceOutcome, the stored base address, the
 * screen rows and the recorded port accesses. Meter and chart recorder run side by side wherever
 * their screens differ.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/dialogues.h"
#include "tests/board_fixture.h"

namespace {

using board::PresenceOutcome;
using console::Key;
using testing_support::Program;
using testing_support::BoardFixture;

// The first character is switch #7 and weighs 512, halving down to 8 for the last. A '1' adds
// nothing and a '0' adds its weight, so "0111001" gives 512+32+16=560 and all zeros give 1016.
// Other digits add their distance from 1 times the weight, so a leading '9' gives 8×512=4096,
// while a blank, a letter or '2' adds its weight as '0' does.
TEST(SwitchSetting, OffSwitchesAddTheirWeight) {
  struct Case {
    const char* setting;
    int address;
  };
  const Case cases[] = {
      {"0111001", 560}, {"1111111", 0},    {"0000000", 1016}, {"0000560", 1176}, {"1111110", 8},
      {"0111111", 512}, {"011 001", 624},  {"x111001", 560},  {"2111001", 560},  {"9111111", 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(board::switch_setting_address(c.setting), c.address);
  }
}

// A board that answers at the wiring's base and a program at its start.
struct EntryFixture : BoardFixture {
  // With empty wiring the simulated board answers at 560, where the board variables also point;
  // passing "base=768" leaves the dialogue probing an empty address.
  explicit EntryFixture(Program program, const std::string& wiring = "") : BoardFixture(wiring, program) {}
  // The dialogue reads queued keys in order, so each test types every key it will need before
  // calling the dialogue.
  void keys(const std::string& text) { host.type_text(text); }
};

TEST(PresenceTest, ABoardAtTheBaseAddressIsFoundAndLeftWithItsLatchReleased) {
  EntryFixture f(Program::meter);
  EXPECT_TRUE(board::test_board_presence(f.console, f.board));
  EXPECT_EQ(f.row(1), "Testing for presence of A/D board . . .");
  // There must be exactly four writes: first 128 to port 560, then 1, 0 and 0. The final logged
  // access, read or write, has its top bit clear, and a board that is present answers in under 0.1
  // s.
  const auto writes = f.ports.writes();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].port, 560);
  EXPECT_EQ(writes[0].value, 128);
  EXPECT_EQ(writes[1].value, 1);
  EXPECT_EQ(writes[2].value, 0);
  EXPECT_EQ(writes[3].value, 0);
  EXPECT_LT(f.ports.log.back().value, 128);
  EXPECT_LT(f.seconds(), 0.1);
}

TEST(PresenceTest, AnEmptyBusIsNotFoundAfterTenSeconds) {
  // The board is wired at 768 while the address stays 560, so nothing answers and the test runs
  // its whole window, from 10 s up to just under 10.1 s.
  EntryFixture f(Program::meter, "base=768");
  EXPECT_FALSE(board::test_board_presence(f.console, f.board));
  EXPECT_GE(f.seconds(), 10.0);
  EXPECT_LT(f.seconds(), 10.1);
}

TEST(PresenceTest, ABoardThatSticksOnlyLaterIsFound) {
  // "busy=stuck" still passes the presence test; the stuck busy bit only shows later, in the
  // calibration and busy-wait tests.
  EntryFixture f(Program::meter, "busy=stuck");
  EXPECT_TRUE(board::test_board_presence(f.console, f.board));
}

TEST(PresenceTest, AStatusThatNeverReportsBusyFailsAtOnceWithTheLatchSet) {
  // Every read returns 0, so the status never shows busy and the test gives up after three
  // accesses, the last at 563, the base plus three.
  class QuietBus : public board::PortIo {
    std::uint8_t read_port(std::uint16_t) override { return 0; }
    void write_port(std::uint16_t, std::uint8_t) override {}
  } quiet;
  EntryFixture f(Program::meter);
  testing_support::RecordingPorts recorded(quiet);
  board::Board b(recorded, f.console, board::meter_profile);
  EXPECT_FALSE(board::test_board_presence(f.console, b));
  EXPECT_EQ(recorded.log.size(), 3u);
  EXPECT_EQ(recorded.log.back().port, 563);
}

// The ten-second window never spans midnight: a test that would still run
// at midnight first waits for the new day, and every window ends ten
// seconds after it started.
TEST(PresenceTest, ATestNearMidnightWaitsForTheNewDay) {
  struct Case {
    double start;
    double wait_for_midnight;
  };
  // A day has 86400 seconds. A start at 86390.0 would reach midnight, so it first waits 10 s, 20 s
  // in all, while 86389.99 ends at 86399.99 and needs no wait.
  const Case cases[] = {{86380.0, 0.0},  {86389.99, 0.0}, {86390.0, 10.0}, {86390.01, 9.99},
                        {86395.0, 5.0},  {86399.99, 0.01}, {0.0, 0.0},     {0.01, 0.0}};
  for (Program program : {Program::meter, Program::chart_recorder}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "start " << c.start << (program == Program::meter ? " meter" : " recorder"));
      BoardFixture f("base=768", program, c.start);
      EXPECT_FALSE(board::test_board_presence(f.console, f.board));
      // The total is the midnight wait plus the 10 s window, allowed 5 ms early and 20 ms late.
      const double expected = c.wait_for_midnight + 10.0;
      EXPECT_GE(f.seconds(), expected - 0.005);
      EXPECT_LT(f.seconds(), expected + 0.02);
    }
  }
}

TEST(PresenceTest, OnlyTheChartRecorderClearsTheScreen) {
  for (Program program : {Program::meter, Program::chart_recorder}) {
    EntryFixture f(program);
    f.console.print_text("earlier", console::Ending::line_end);
    board::test_board_presence(f.console, f.board);
    bool meter = program == Program::meter;
    // The meter keeps "earlier" on row 1 and prints its message below it; the chart recorder
    // clears first, so its message is on row 1 and row 2 is blank.
    EXPECT_EQ(f.row(1), meter ? "earlier" : "Testing for presence of A/D board . . .");
    EXPECT_EQ(f.row(2), meter ? "Testing for presence of A/D board . . ." : "");
  }
}

// The address line: the decimal value, then the hexadecimal one in the next
// print zone, at column 29.
std::string address_line(const std::string& decimal, const std::string& hex) {
  // "ADC% in decimal=" is 16 characters. With " 560" the line reaches 20 and 8 padding blanks
  // bring it to 28, so "ADC% in Hex=" starts at column 29; the decimal text carries a sign place
  // that is blank for non-negative values.
  return "ADC% in decimal=" + decimal + std::string(28 - 16 - decimal.size(), ' ') + "ADC% in Hex=" + hex;
}

TEST(AddressEntry, ASwitchSettingIsShownInDecimalAndHex) {
  EntryFixture f(Program::meter);
  // "0111001" is the switch form of 560. Enter ends the entry and the space answers the continue
  // prompt, so the space comes back as continue_key.
  f.keys("0111001\r ");
  PresenceOutcome outcome = board::enter_base_address(f.console, f.board);
  EXPECT_TRUE(outcome.board_found);
  EXPECT_EQ(outcome.continue_key, Key::character(' '));
  EXPECT_EQ(f.board.variables.base_address, 560);
  EXPECT_EQ(f.row(1), "Enter ADC% or DIP switch setting in binary.");
  EXPECT_EQ(f.row(2), "(For binary, use 1 for ON and 0 for OFF.  Start with switch #7)? 0111001");
  EXPECT_EQ(f.row(3), address_line(" 560", "230"));
  EXPECT_EQ(f.row(4), "Enter space to continue or Esc to re-enter.");
  EXPECT_EQ(f.row(5), "Testing for presence of A/D board . . .");
}

TEST(AddressEntry, DecimalEntriesRoundHalvesToEven) {
  struct Case {
    const char* entry;
    std::int16_t address;
    const char* decimal;
    const char* hex;
  };
  // Entries are read as numbers: 12.5 rounds to 12 and 13.5 to 14, and an empty or non-numeric
  // entry gives 0. "&H30" is read as hexadecimal 48, and -1 shows as FFFF in hex.
  const Case cases[] = {
      {"12.5", 12, " 12", "C"}, {"13.5", 14, " 14", "E"},    {"", 0, " 0", "0"},
      {"-1", -1, "-1", "FFFF"}, {"&H30", 48, " 48", "30"}, {"abc", 0, " 0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The board is wired at the unsigned form of the expected address, so -1 puts it at 65535 and
    // the presence test still finds it.
    EntryFixture f(Program::meter, "base=" + std::to_string(static_cast<std::uint16_t>(c.address)));
    f.keys(std::string(c.entry) + "\rx");
    PresenceOutcome outcome = board::enter_base_address(f.console, f.board);
    EXPECT_TRUE(outcome.board_found);
    EXPECT_EQ(outcome.continue_key, Key::character('x'));
    EXPECT_EQ(f.board.variables.base_address, c.address);
    EXPECT_EQ(f.row(3), address_line(c.decimal, c.hex));
  }
}

TEST(AddressEntry, RefusedEntriesAskAgain) {
  // Switch settings of 1000 or more, long entries and values beyond the
  // 16-bit range are refused without a word.
  for (const char* refused : {"0000000", "0000560", "12345", "123456", "12345678", "9E99"}) {
    SCOPED_TRACE(refused);
    EntryFixture meter(Program::meter);
    // "0000000" and "0000560" decode to 1016 and 1176, and "9E99" exceeds 16 bits. Each refused
    // entry is followed by 560, which is accepted and lets the dialogue finish.
    meter.keys(std::string(refused) + "\r560\r ");
    EXPECT_TRUE(board::enter_base_address(meter.console, meter.board).board_found);
    EXPECT_EQ(meter.row(1), "Enter ADC% or DIP switch setting in binary.");
    // The meter prints the prompt again below the refused entry, so the accepted 560 lands on row
    // 4.
    EXPECT_EQ(meter.row(3), "Enter ADC% or DIP switch setting in binary.") << "the meter repeats below";
    EXPECT_EQ(meter.row(4), "(For binary, use 1 for ON and 0 for OFF.  Start with switch #7)? 560");
  }
}

TEST(AddressEntry, AfterARefusalTheChartRecorderStartsOnAClearScreen) {
  EntryFixture chart(Program::chart_recorder);
  chart.keys("0000000\r");
  // Only the refused entry is queued. When the fake host's idle limit runs out it throws, which
  // ends the dialogue at the second prompt so its screen can be checked.
  chart.host.idle_limit = 1000;  // no second entry is typed: the fake host gives up waiting
  EXPECT_THROW(board::enter_base_address(chart.console, chart.board), std::runtime_error);
  EXPECT_EQ(chart.row(1), "Enter ADC% or DIP switch setting in binary.");
  EXPECT_EQ(chart.row(2), "(For binary, use 1 for ON and 0 for OFF.  Start with switch #7)?");
  // A blank row 3 shows the chart recorder cleared the screen and reprinted the prompt from the
  // top.
  EXPECT_EQ(chart.row(3), "");
}

TEST(AddressEntry, EscAtTheContinuePromptStartsAfresh) {
  EntryFixture f(Program::meter);
  // 700 is entered and shown, Esc at its continue prompt discards it, and 560 is entered; the
  // second Enter is the continue key.
  f.keys("700\r\x1b" "560\r\r");
  PresenceOutcome outcome = board::enter_base_address(f.console, f.board);
  EXPECT_TRUE(outcome.board_found);
  EXPECT_EQ(outcome.continue_key, Key::character('\r'));
  EXPECT_EQ(f.board.variables.base_address, 560);
  EXPECT_EQ(f.row(1), "Enter ADC% or DIP switch setting in binary.") << "cleared by the Esc";
  EXPECT_EQ(f.row(3), address_line(" 560", "230"));
}

TEST(NotFound, EscReentersAndTheNewAddressCarriesOn) {
  EntryFixture f(Program::chart_recorder);
  // Nothing answers at 600, so ensure_board_present rings once and shows the not-found prompt. Esc
  // there leads to a fresh entry of 560.
  f.board.variables.base_address = 600;
  f.keys("\x1b" "560\r ");
  PresenceOutcome outcome = board::ensure_board_present(f.console, f.board);
  EXPECT_TRUE(outcome.board_found);
  EXPECT_EQ(outcome.continue_key, Key::character(' '));
  EXPECT_EQ(f.board.variables.base_address, 560);
  EXPECT_EQ(f.host.bells, 1);
}

TEST(NotFound, AnyOtherKeyGivesUpAndKeepsTheFailedAddress) {
  EntryFixture f(Program::meter);
  // 700 is entered, the space continues to the presence test, which fails and rings, and 'q' at
  // the not-found prompt gives up.
  f.keys("700\r q");
  PresenceOutcome outcome = board::enter_base_address(f.console, f.board);
  EXPECT_FALSE(outcome.board_found);
  EXPECT_EQ(f.board.variables.base_address, 700);
  EXPECT_EQ(f.host.bells, 1);
  EXPECT_EQ(f.row(6), "A Model 627 board was not found at address  700  (2BC Hex)");
  EXPECT_EQ(f.row(7), "Enter space to exit program or Esc to re-enter.");
  // No keys left over shows the 'q' was read by the not-found prompt.
  EXPECT_EQ(fakes::keys_waiting(f.host, f.console), 0u);
}

TEST(NotFound, RetriesUntilABoardAnswers) {
  EntryFixture f(Program::chart_recorder);
  // Two failed addresses give two bells, each followed by Esc to re-enter. The '5' typed after
  // 560's Enter is returned as the continue key.
  f.keys("600\r \x1b" "700\r \x1b" "560\r5");
  PresenceOutcome outcome = board::enter_base_address(f.console, f.board);
  EXPECT_TRUE(outcome.board_found);
  EXPECT_EQ(outcome.continue_key, Key::character('5'));
  EXPECT_EQ(f.host.bells, 2);
  EXPECT_EQ(fakes::keys_waiting(f.host, f.console), 0u);
}

TEST(ConfirmAddress, YesTestsNoEntersOtherKeysAskAgain) {
  EntryFixture yes(Program::meter);
  // 'x' and '?' each repeat the question on a new row; 'y' goes straight to the presence test.
  yes.keys("x?y");
  EXPECT_TRUE(board::confirm_base_address(yes.console, yes.board).board_found);
  EXPECT_EQ(yes.row(1), "ADC address =  560 ? (Y/N)");
  EXPECT_EQ(yes.row(2), "ADC address =  560 ? (Y/N)");
  EXPECT_EQ(yes.row(3), "ADC address =  560 ? (Y/N)");
  EXPECT_EQ(yes.row(4), "Testing for presence of A/D board . . .");

  EntryFixture no(Program::meter, "base=768");
  // 'n' leads to address entry, whose prompt starts on row 2 below the question.
  no.keys("n768\r ");
  PresenceOutcome outcome = board::confirm_base_address(no.console, no.board);
  EXPECT_TRUE(outcome.board_found);
  EXPECT_EQ(no.board.variables.base_address, 768);
  EXPECT_EQ(no.row(2), "Enter ADC% or DIP switch setting in binary.");

  EntryFixture gives_up(Program::meter, "base=768");
  // Uppercase 'Y' is accepted. The board sits at 768, so the test at 560 fails and the space at
  // the not-found prompt exits with board_found false.
  gives_up.keys("Y ");
  EXPECT_FALSE(board::confirm_base_address(gives_up.console, gives_up.board).board_found);
}

}  // namespace
