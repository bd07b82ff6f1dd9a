#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/desktop.h"
#include "tests/sixel_terminal.h"
#include "tests/temp_dir.h"
#include "tests/tmux_pane.h"
#include "tests/tmux_program.h"

#if defined(CHARTREC_BINARY) && defined(VOLTMON_BINARY)

namespace {

using namespace std::chrono_literals;
using namespace tmux_program;

// Line editing, echo and signals back on; no alternate screen, keypad
// mode or hidden cursor left behind.
void expect_terminal_restored(const TmuxPane& pane, const TempDir& dir) {
  std::istringstream words(dir.read("stty"));
  const std::set<std::string> settings{std::istream_iterator<std::string>(words), {}};
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "ixon", "opost", "onlcr"}) {
    EXPECT_TRUE(settings.count(mode)) << mode << " in " << dir.read("stty");
  }
  EXPECT_EQ(pane.format("#{alternate_on}"), "0");
  EXPECT_EQ(pane.format("#{cursor_flag}"), "1");
  EXPECT_EQ(pane.format("#{keypad_cursor_flag}#{keypad_flag}"), "00");
}

// The program started in the pane's shell.
pid_t program_in(const TmuxPane& pane) {
  const std::string shell = pane.format("#{pane_pid}");
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    std::istringstream after_name(line.substr(line.rfind(')') + 1));
    std::string state, parent;
    after_name >> state >> parent;
    if (parent == shell) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

class TerminalBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop::program_on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  }

  // voltmon at its readout, after Y to the address question.
  std::unique_ptr<TmuxPane> voltmon_measuring() {
    auto pane = std::make_unique<TmuxPane>(pane_command(VOLTMON_BINARY, "--sim=ch0=dc:-2.5", dir), 80, 25);
    EXPECT_TRUE(pane->started());
    EXPECT_TRUE(pane->wait_for([](const Rows& r) { return row(r, 1).starts_with("ADC address =  560 ? (Y/N)"); }));
    pane->send_keys({"Y"});
    EXPECT_TRUE(pane->wait_for(measuring));
    return pane;
  }

  static bool measuring(const Rows& rows) {
    return row(rows, 1) == "  Count     Volts      Min         Max        Spread" &&
           row(rows, 3) == "  262144   -2.50000   -2.50000   -2.50000    0.00000" &&
           row(rows, 25).starts_with("Press space to reset Max and Min or M for Menu") &&
           row(rows, 25).substr(62).starts_with("Digital Input ");
  }

  TempDir dir;
};

TEST_F(TerminalBinary, VoltmonMeasuresOpensTheMenuAndResumes) {
  auto pane = voltmon_measuring();
  pane->send_keys({"M"});
  ASSERT_TRUE(pane->wait_for([](const Rows& r) { return shows_row(r, "(7)  resume operation") && shows_row(r, "Select?"); }));
  pane->send_keys({"7", "Enter"});
  EXPECT_TRUE(pane->wait_for([](const Rows& r) { return measuring(r) && !shows_row(r, "Select?"); }));
  pane->send_keys({"M"});
  ASSERT_TRUE(pane->wait_for([](const Rows& r) { return shows_row(r, "Select?"); }));
  pane->send_keys({"6", "Enter"});
  EXPECT_EQ(exit_status(dir), 0);
  expect_terminal_restored(*pane, dir);
}

TEST_F(TerminalBinary, EditingKeysWorkInAnEntry) {
  auto pane = voltmon_measuring();
  pane->send_keys({"M"});
  ASSERT_TRUE(pane->wait_for([](const Rows& r) { return shows_row(r, "Select?"); }));
  const auto entry_becomes = [&](const std::string& text) {
    return pane->wait_for([&](const Rows& r) { return has_row(r, "Select? " + text); }, 5s);
  };
  pane->send_keys({"7M1"});
  EXPECT_TRUE(entry_becomes("7M1"));
  pane->send_keys({"Home", "Delete"});
  EXPECT_TRUE(entry_becomes("M1"));
  pane->send_keys({"End", "Left", "Left", "2"});  // overtype
  EXPECT_TRUE(entry_becomes("21"));
  pane->send_keys({"Insert", "3"});
  EXPECT_TRUE(entry_becomes("231"));
  pane->send_keys({"C-Left", "9"});  // to the start of the word, still inserting
  EXPECT_TRUE(entry_becomes("9231"));
  pane->send_keys({"C-End"});  // deletes to the end
  EXPECT_TRUE(entry_becomes("9"));
  EXPECT_EQ(pane->format("#{cursor_x}"), "9");
  pane->send_keys({"BSpace", "C-Right", "7", "Enter"});
  EXPECT_TRUE(pane->wait_for(measuring));
}

// Keys sent in bursts, as tmux and a busy terminal deliver them, give what
// the same keys give headless. Bursts are a tenth of a second apart, as a
// person types: Esc then is the Esc key, while Esc sent with a key is Alt
// and that key, which does nothing. The keypad stays in its numeric mode.
TEST_F(TerminalBinary, KeysSentTogetherGiveWhatHeadlessGives) {
  TmuxPane pane(pane_command(CHARTREC_BINARY, "", dir), 80, 25);
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return shows_row(r, "                     627 CONFIGURATION MENU"); }));
  // Alt+1 at the menu neither ends the program (the first case's entry
  // opens) nor switches channel 1 on (checked at the end).
  pane.send_keys({"M-1"});
  struct Case {
    std::vector<std::vector<std::string>> bursts;
    std::string interval;  // as the menu shows it afterwards
  };
  const std::vector<Case> cases = {
      {{{"277", "Escape"}, {"5", "Enter"}}, "    5.00"},
      {{{"8", "Escape"}, {"Escape"}, {"6", "Enter"}}, "    6.00"},
      {{{"4", "M-5", "Enter"}}, "    4.00"},
      {{{"3", "KPEnter"}}, "    3.00"},  // a line feed in numeric mode
      {{{"1", "C-Space", "2", "Enter"}}, "   12.00"},  // Ctrl+Space types a blank
      // The keypad with Num Lock off as xterm and mlterm send it: 123 Left
      // Left Insert 9 End 4 Home Delete Enter.
      {{{"-H", "31", "32", "33", "1b", "5b", "44", "1b", "5b", "44", "1b", "5b", "32", "7e", "39", "1b", "5b", "46",
         "34", "1b", "5b", "48", "1b", "5b", "33", "7e", "0d"}},
       " 9234.00"},
  };
  for (const Case& c : cases) {
    pane.send_keys({"2"});
    ASSERT_TRUE(pane.wait_for([](const Rows& r) { return contains(r, "ENTER INTERVAL (MIN 0.054945)"); }));
    EXPECT_EQ(pane.format("#{keypad_flag}"), "0");
    for (const auto& burst : c.bursts) {
      if (&burst != &c.bursts.front()) std::this_thread::sleep_for(100ms);
      pane.send_keys(burst);
    }
    const std::string shown = "2) Plot Interval         " + c.interval + " seconds";
    EXPECT_TRUE(pane.wait_for([&](const Rows& r) { return contains(r, shown) && !contains(r, "ENTER INTERVAL"); }, 5s))
        << shown;
  }
  EXPECT_TRUE(contains(pane.rows(), "1) Channel 1               OFF"));
  pane.send_keys({"Escape"});
  EXPECT_EQ(exit_status(dir), 0);
  expect_terminal_restored(pane, dir);
}

// The least terminal is 80x24: one short of it either way asks for room.
TEST_F(TerminalBinary, SmallTerminalAsksForRoomAndRedrawsWhenResized) {
  auto pane = voltmon_measuring();
  for (const auto& [columns, rows] : {std::pair{79, 25}, std::pair{80, 23}}) {
    pane->resize(columns, rows);
    const std::string has = "it has " + std::to_string(columns) + " x " + std::to_string(rows) + ".";
    EXPECT_TRUE(pane->wait_for([&](const Rows& r) {
      return row(r, 1) == "Please enlarge this terminal." && row(r, 2) == "It needs 80 x 24," && row(r, 3) == has;
    })) << has;
  }
  pane->resize(80, 25);
  EXPECT_TRUE(pane->wait_for(measuring));
}

// A terminal without colours can show neither chart: the recording ends as
// on a PC without VGA, and that is a failure.
TEST_F(TerminalBinary, ChartrecInATerminalWithoutColoursEndsWithVgaVideoRequired) {
  TmuxPane pane(pane_command("TERM=vt100 " + std::string(CHARTREC_BINARY), "", dir), 80, 25);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return shows_row(r, "                     627 CONFIGURATION MENU"); }));
  pane.send_keys({"1"});
  EXPECT_TRUE(pane.wait_for([](const Rows& r) { return shows_row(r, "                   1) Channel 1               ON"); }));
  pane.send_keys({"0"});
  EXPECT_TRUE(pane.wait_for([](const Rows& r) { return shows_row(r, "                   0) Channel 0               OFF"); }));
  pane.send_keys({"Enter"});
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return shows_row(r, "                   Enter name for disk file,"); }));
  pane.send_keys({"Enter"});
  EXPECT_EQ(exit_status(dir), 1);
  // Without an alternate screen the terminal is wiped and the final text
  // stands alone at the end.
  const Rows rows = pane.rows();
  EXPECT_TRUE(has_row(rows, " VGA Video required"));
  EXPECT_FALSE(contains(rows, "Enter name for disk file,"));
  expect_terminal_restored(pane, dir);
}

// tmux announces no sixel graphics: the chart is drawn as text.
TEST_F(TerminalBinary, ChartrecRecordsInATextChartWhereSixelIsMissing) {
  const std::string headless = std::string(CHARTREC_BINARY) +
                               " --display=headless --clock=virtual --sim=ch0=dc:2.5 \"--keys=20.5{Enter}{Enter}{Enter}"
                               "{wait 3}{dump " + dir.path("headless") + "}E{Esc}\" >/dev/null 2>&1";
  ASSERT_EQ(std::system(headless.c_str()), 0);
  const Rows expected = lines_of(dir.read("headless.txt"));

  TmuxPane pane(pane_command(CHARTREC_BINARY, "--sim=ch0=dc:2.5", dir), 80, 30);
  ASSERT_TRUE(pane.wait_for(menu_shown));
  pane.send_keys({"2"});
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return contains(r, "ENTER INTERVAL (MIN 0.054945)"); }));
  pane.send_keys({"0.5", "Enter"});
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return contains(r, "2) Plot Rate                 2.0 Hz"); }));
  start_recording(pane, "");
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return row(r, 27).starts_with("0=    2500.000"); }));
  EXPECT_EQ(chart_text_rows(pane.rows()), chart_text_rows(expected));

  // The trace at 2.5 V runs through pixel row 100, in text row 7.
  EXPECT_EQ(channel_0_trace_rows(pane.coloured_rows(), 27), std::vector<int>{7});

  leave_recording(pane);
  EXPECT_EQ(exit_status(dir), 0);
  expect_terminal_restored(pane, dir);
}

// The Linux console's fonts have no braille: there the plot is drawn in
// half blocks, and the trace through pixel row 100 runs along the upper
// half of text row 7.
TEST_F(TerminalBinary, TextChartOnTheLinuxConsoleIsDrawnInHalfBlocks) {
  TmuxPane pane("TERM=linux " + pane_command(CHARTREC_BINARY, "--sim=ch0=dc:2.5", dir), 80, 30);
  ASSERT_TRUE(pane.wait_for(menu_shown));
  start_recording(pane, "");
  const std::string trace = "\u2580\u2580\u2580\u2580";
  ASSERT_TRUE(pane.wait_for([&](const Rows& r) { return row(r, 7).find(trace) != std::string::npos; }));
  const Rows rows = pane.rows();
  for (int number = 1; number <= 25; ++number) {
    EXPECT_FALSE(has_braille(row(rows, number))) << number;
    if (number != 7) {
      EXPECT_EQ(row(rows, number).find(trace), std::string::npos) << number;
    }
  }
  leave_recording(pane);
  EXPECT_EQ(exit_status(dir), 0);
}

TEST_F(TerminalBinary, CtrlBackslashIsCtrlBreak) {
  TmuxPane pane(pane_command(CHARTREC_BINARY, "", dir), 80, 25);
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return shows_row(r, "                     627 CONFIGURATION MENU"); }));
  pane.send_keys({"C-\\"});
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return shows_row(r, "Hit any key to return to system"); }));
  EXPECT_TRUE(contains(pane.rows(), "*Break*"));
  EXPECT_EQ(status_after_report(pane, dir), 1);
  expect_terminal_restored(pane, dir);
}

TEST_F(TerminalBinary, TerminationSignalEndsWithoutWaitingForAKey) {
  TmuxPane pane(pane_command(VOLTMON_BINARY, "", dir), 80, 25);
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return row(r, 1).starts_with("ADC address"); }));
  const pid_t program = program_in(pane);
  ASSERT_GT(program, 0);
  kill(program, SIGTERM);
  EXPECT_EQ(exit_status(dir), 1);
  EXPECT_TRUE(contains(pane.rows(), "*Break*"));
  expect_terminal_restored(pane, dir);
}

// The live view's address stays in view for a moment before the menu covers
// it, and is on the terminal again once the program has given it back.
TEST_F(TerminalBinary, TheLiveViewsAddressIsReadBeforeTheMenu) {
  TmuxPane pane(pane_command(CHARTREC_BINARY, "--serve=127.0.0.1:0", dir), 80, 25);
  const auto address_shown = [](const Rows& r) { return shows_row(r, "chartrec: serving http://127.0.0.1:"); };
  ASSERT_TRUE(pane.wait_for(address_shown));
  ASSERT_TRUE(pane.wait_for(menu_shown));
  EXPECT_FALSE(contains(pane.rows(), "serving")) << "the menu's screen is its own";
  const pid_t program = program_in(pane);
  ASSERT_GT(program, 0);
  kill(program, SIGTERM);
  EXPECT_EQ(exit_status(dir), 1);
  EXPECT_TRUE(address_shown(pane.rows()));
  expect_terminal_restored(pane, dir);
}

std::size_t count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TerminalSixel, ChartIsDrawnAsSixelPicturesAtMostOncePerFrame) {
  SixelTerminal terminal({CHARTREC_BINARY, "--display=terminal"});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.read_until("CONFIGURATION"));
  terminal.type("\r");
  ASSERT_TRUE(terminal.read_until("disk file"));
  terminal.type("\r");
  const std::string_view picture_start = "\x1bP0;1;0q\"1;1;640;480";
  ASSERT_TRUE(terminal.read_until(picture_start));
  const std::size_t before = count(terminal.output, picture_start);
  const auto span = 2s;
  terminal.read_for(span);
  const std::size_t pictures = count(terminal.output, picture_start) - before;
  EXPECT_GE(pictures, 2u);  // the chart grows scan by scan
  EXPECT_LE(pictures, std::size_t(span / 33ms) + 2);
  terminal.type("\x1c");  // Ctrl+Break: the report, then any key
  EXPECT_EQ(terminal.exit_status_after("x"), 1);
  const auto restored = terminal.output.rfind("\x1b[?1049l");  // back from the alternate screen
  ASSERT_NE(restored, std::string::npos);
  EXPECT_GT(restored, terminal.output.rfind(picture_start));
}

// Text where text is chosen, even in a terminal that draws sixel pictures.
TEST(TerminalSixel, ChartChosenAsTextIsDrawnInBraille) {
  SixelTerminal terminal({CHARTREC_BINARY, "--display=terminal", "--chart=text"});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.read_until("CONFIGURATION"));
  terminal.type("\r");
  ASSERT_TRUE(terminal.read_until("disk file"));
  terminal.type("\r");
  ASSERT_TRUE(terminal.read_until("SCAN"));
  EXPECT_TRUE(terminal.read_until("\u2847"));  // the left axis
  terminal.read_for(500ms);
  EXPECT_EQ(terminal.output.find("\x1bP"), std::string::npos);  // no sixel data
  terminal.type("\x1c");
  EXPECT_EQ(terminal.exit_status_after("x"), 1);
}

// The pseudo terminal's description (xterm) says it sets cursor shapes.
TEST(TerminalCursorShape, UnderlineToOvertypeBlockToInsertAndTheTerminalsOwnAfterASignal) {
  const std::string_view underline = "\x1b[3 q", block = "\x1b[1 q", own = "\x1b[0 q";
  SixelTerminal terminal({CHARTREC_BINARY, "--display=terminal"});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.read_until("CONFIGURATION"));
  terminal.type("\r");
  ASSERT_TRUE(terminal.read_until("disk file"));
  EXPECT_TRUE(terminal.read_until(underline));
  terminal.type("\x1b[2~");  // Insert
  EXPECT_TRUE(terminal.read_until(block));
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.exit_status_after(""), 1);
  const auto restored = terminal.output.rfind(own);
  ASSERT_NE(restored, std::string::npos);
  EXPECT_GT(restored, terminal.output.rfind(block));
}

}  // namespace

#endif
