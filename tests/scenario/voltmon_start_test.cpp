/*
 * Drives the meter's start-up dialogue through the fixture with scripted keys and wiring. It then
 * compares screen rows, cursor position and the board's control words with expected text. The
 * parameterised cases cover the three branches of the address question. The two plain tests follow
 * a failed presence test through to program end, and a good start through to the first readout
 * line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/voltmon_fixture.h"

namespace {

using testing_support::MeterEnd;
using testing_support::MeterFixture;

// Row 1 holds this text exactly. A key other than Y or N adds another copy of it, so the typed key
// is never echoed.
const std::string question = "ADC address =  560 ? (Y/N)";
const std::string header = "  Count     Volts      Min         Max        Spread";

struct DialogueCase {
  const char* name;
  std::string wiring;
  std::string keys;
  // Only as many rows as listed are compared, so each case ends with "" to require a blank row
  // after the dialogue.
  std::vector<std::string> rows;  // rows 1 on, trailing blanks dropped
};

// Names the case in test listings instead of a dump of its bytes.
void PrintTo(const DialogueCase& c, std::ostream* out) { *out << c.name; }

class AddressQuestion : public testing::TestWithParam<DialogueCase> {};

// The run stops while the dialogue waits for its next key.
TEST_P(AddressQuestion, AsksAgainEntersOrTests) {
  const DialogueCase& c = GetParam();
  MeterFixture f(c.wiring);
  EXPECT_EQ(f.run(c.keys), MeterEnd::stopped);
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(f.row(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
  }
}

// The last argument names each generated test after its case's name, so each name must be unique
// and usable as a test identifier.
INSTANTIATE_TEST_SUITE_P(
    Meter, AddressQuestion,
    testing::Values(
        DialogueCase{"OtherKeysRepeatTheQuestionUnechoed", "", "q7", {question, question, question, ""}},
        DialogueCase{"NoLeadsToTheEntry",
                     "",
                     "n",
                     {question, "Enter ADC% or DIP switch setting in binary.",
                      "(For binary, use 1 for ON and 0 for OFF.  Start with switch #7)?", ""}},
        DialogueCase{"YesTestsTheBoardThere",
                     "base=768",
                     "Y",
                     {question, "Testing for presence of A/D board . . .",
                      "A Model 627 board was not found at address  560  (230 Hex)",
                      "Enter space to exit program or Esc to re-enter.", ""}}),
    [](const testing::TestParamInfo<DialogueCase>& param_info) { return param_info.param.name; });

TEST(MeterStart, BoardNotFoundThenAKeyOtherThanEscEndsTheMeter) {
  // With the board wired at another base, the presence test at the asked address fails.
  MeterFixture f("base=768");
  EXPECT_EQ(f.run("Yx"), MeterEnd::program_end);
  // After any key but Esc the screen is cleared and the raw cursor is left at row 23, column 1.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(f.row(row), "") << "row " << row;
  EXPECT_EQ(f.console.screen().raw_cursor_row(), 23);
  EXPECT_EQ(f.console.screen().raw_cursor_column(), 1);
}

TEST(MeterStart, FirstReadoutLineFollowsTheHeaderAndTheCalibration) {
  MeterFixture f("ch0=dc:-2.5");
  EXPECT_EQ(f.run("Y"), MeterEnd::stopped);
  EXPECT_EQ(f.row(1), header);
  EXPECT_EQ(f.row(2), "");
  EXPECT_EQ(f.row(3), "  262144   -2.50000   -2.50000   -2.50000    0.00000");
  EXPECT_EQ(f.row(4), "");
  std::string bottom = "Press space to reset Max and Min or M for Menu";
  // Padding to 62 columns puts the digital input state in the last 18 columns, so the row fills
  // the full 80.
  bottom.resize(62, ' ');
  EXPECT_EQ(f.full_row(25), bottom + "Digital Input ON  ");
  EXPECT_EQ(f.console.screen().raw_cursor_row(), 4);
  EXPECT_EQ(f.console.screen().raw_cursor_column(), 1);
  // Presence test, the two calibration phases in the bipolar range, then the
  // meter's own control word.
  EXPECT_EQ(f.control_words(), (std::vector<int>{128, 176, 240, 176, 160, 224, 160, 128}));
}

}  // namespace
