#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/desktop.h"
#include "tests/temp_dir.h"
#include "tests/tmux_pane.h"
#include "tests/tmux_program.h"

#if defined(CHARTREC_BINARY) && defined(VOLTMON_BINARY)

// The terminal display in terminals from the least, 80x24, up: the text
// screen with a blank row left out, the text chart filling what there is,
// and below the least size a notice that hides nothing a key answers.
namespace {

using namespace std::chrono_literals;
using namespace tmux_program;

// Rows 1 to 24 as the pane shows them, trailing blanks left out.
Rows top_rows(const Rows& rows) {
  Rows top;
  for (int number = 1; number <= 24; ++number) {
    std::string r = row(rows, number);
    r.erase(r.find_last_not_of(' ') + 1);
    top.push_back(r);
  }
  return top;
}

// The row (from 1) that starts with the text, 0 for none.
int row_starting(const Rows& rows, std::string_view start) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].starts_with(start)) return int(i) + 1;
  }
  return 0;
}

class TerminalFit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop::program_on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  }

  // Runs the keys headless; its screens are then dumped in the directory.
  void run_headless(const std::string& options, const std::string& keys) const {
    const std::string command = std::string(CHARTREC_BINARY) + " --display=headless --clock=virtual " + options +
                                " \"--keys=" + keys + "\" >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  Rows dumped(const std::string& name) const { return lines_of(dir.read(name + ".txt")); }

  TempDir dir;
};

// The menu and the file name's dialogue lose only their blank bottom row;
// the recording's text chart has its traces in 20 plot rows and the text
// rows as the screen shows them below.
TEST_F(TerminalFit, ChartrecIsWholeAt80x24) {
  const std::string wiring = "--sim=ch0=dc:2.5";
  const std::string keys = "{dump " + dir.path("menu") + "}{Enter}{dump " + dir.path("file") +
                           "}{Enter}{wait 3}{dump " + dir.path("chart") + "}E{Esc}";
  run_headless(wiring, keys);
  const Rows menu = dumped("menu"), file = dumped("file"), chart = dumped("chart");
  ASSERT_EQ(row(menu, 25), std::string(80, ' '));

  TmuxPane pane(pane_command(CHARTREC_BINARY, wiring, dir), 80, 24);
  ASSERT_TRUE(pane.wait_for(menu_shown));
  EXPECT_TRUE(pane.wait_for([&](const Rows& r) { return top_rows(r) == top_rows(menu); }, 5s));
  EXPECT_FALSE(contains(pane.rows(), "enlarge"));
  pane.send_keys({"Enter"});
  EXPECT_TRUE(pane.wait_for([&](const Rows& r) { return top_rows(r) == top_rows(file); }));
  pane.send_keys({"Enter"});
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return row(r, 21).starts_with("0=    2500.000"); }));
  EXPECT_EQ(chart_text_rows(pane.rows(), 21), chart_text_rows(chart));
  // Pixel row 100 falls in plot row 5 of 20.
  EXPECT_EQ(channel_0_trace_rows(pane.coloured_rows(), 21), std::vector<int>{5});
  leave_recording(pane);
  EXPECT_EQ(exit_status(dir), 0);
}

// The readout's bottom row and the menu's whole list of items.
TEST_F(TerminalFit, VoltmonIsWholeAt80x24) {
  TmuxPane pane(pane_command(VOLTMON_BINARY, "--sim=ch0=dc:-2.5", dir), 80, 24);
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return row(r, 1).starts_with("ADC address =  560 ? (Y/N)"); }));
  pane.send_keys({"Y"});
  EXPECT_TRUE(pane.wait_for([](const Rows& r) {
    return row(r, 1) == "  Count     Volts      Min         Max        Spread" &&
           row(r, 3) == "  262144   -2.50000   -2.50000   -2.50000    0.00000" &&
           row(r, 24).starts_with("Press space to reset Max and Min or M for Menu");
  }));
  pane.send_keys({"M"});
  EXPECT_TRUE(pane.wait_for([](const Rows& r) {
    return row(r, 1).starts_with("(1)  # points to average") && row(r, 7).starts_with("(7)  resume operation") &&
           row(r, 9).starts_with("Select?") && row(r, 24).starts_with("         A/D clock = 3.58 MHz");
  }));
  pane.send_keys({"6", "Enter"});
  EXPECT_EQ(exit_status(dir), 0);
}

// A larger terminal gives the plot more rows and columns: a finer trace,
// and the same text rows below it.
TEST_F(TerminalFit, ALargerTerminalGivesTheChartMoreRowsAndColumns) {
  struct Shown {
    int legend_row = 0;
    std::vector<int> trace_rows;
    std::size_t axis_width = 0;
    std::vector<std::string> text_rows;
  };
  const auto chart_in = [&](int columns, int rows) {
    TmuxPane pane(pane_command(CHARTREC_BINARY, "--sim=ch0=dc:2.5", dir), columns, rows);
    Shown shown;
    if (!pane.wait_for(menu_shown)) return shown;
    start_recording(pane, "");
    // A few scans in, the trace has its first segments.
    pane.wait_for([](const Rows& r) {
      const int at = row_starting(r, "SCAN #");
      return at > 0 && row(r, at).size() > 13 && std::atoi(row(r, at).substr(6, 7).c_str()) >= 3;
    });
    const Rows text = pane.rows();
    shown.legend_row = row_starting(text, "0=");
    shown.trace_rows = channel_0_trace_rows(pane.coloured_rows(), shown.legend_row);
    // The time axis runs the plot's width.
    for (int number = 1; number < shown.legend_row; ++number) {
      const std::string plot_row = row(text, number);
      std::size_t width = 0;
      for (std::size_t at = 0; at < plot_row.size(); ++at) width += starts_with_braille(plot_row.substr(at));
      shown.axis_width = std::max(shown.axis_width, width);
    }
    shown.text_rows = chart_text_rows(text, shown.legend_row);
    leave_recording(pane);
    return shown;
  };
  const Shown usual = chart_in(80, 30), large = chart_in(120, 40);
  EXPECT_EQ(usual.legend_row, 27);
  EXPECT_EQ(large.legend_row, 37);
  EXPECT_EQ(usual.trace_rows, std::vector<int>{7});
  EXPECT_EQ(large.trace_rows, std::vector<int>{9});
  EXPECT_EQ(usual.axis_width, 80u);
  EXPECT_EQ(large.axis_width, 120u);
  EXPECT_EQ(large.text_rows, usual.text_rows);
}

// Below the least terminal the notice asks for room while the recording
// goes on, and the chart's text rows stay in view under it.
TEST_F(TerminalFit, BelowTheLeastTerminalTheNoticeKeepsTheTextRowsInView) {
  TmuxPane pane(pane_command(CHARTREC_BINARY, "", dir), 80, 24);
  ASSERT_TRUE(pane.wait_for(menu_shown));
  pane.resize(80, 23);
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return row(r, 1) == "Please enlarge this terminal."; }));
  pane.send_keys({"Enter"});  // typed blind
  pane.send_keys({"-l", dir.path("data.txt")});
  pane.send_keys({"Enter"});
  ASSERT_TRUE(pane.wait_for([](const Rows& r) {
    return row(r, 1) == "Please enlarge this terminal." && row(r, 2) == "It needs 80 x 24," &&
           row(r, 3) == "it has 80 x 23." && row(r, 22).starts_with("SCAN #");
  }));
  EXPECT_TRUE(row(pane.rows(), 20).starts_with("0="));
  EXPECT_FALSE(contains(pane.rows(), "VGA Video required"));
  const std::size_t before = dir.read("data.txt").size();
  EXPECT_TRUE(pane.wait_for([&](const Rows&) { return dir.read("data.txt").size() > before; }, 5s));
  pane.resize(80, 24);
  EXPECT_TRUE(pane.wait_for([](const Rows& r) { return row(r, 23).starts_with("SCAN #") && has_braille(row(r, 1)); }));
  leave_recording(pane);
  EXPECT_EQ(exit_status(dir), 0);
}

// Keys typed while a recording starts are kept and answered at every size:
// Ctrl+Break ends the recording, its report shows, and a key then ends the
// program.
TEST_F(TerminalFit, KeysTypedDuringAStartEndTheRecordingAtEverySize) {
  for (const auto& [columns, rows] : {std::pair{80, 30}, std::pair{80, 25}, std::pair{80, 23}}) {
    const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
    TempDir run;
    TmuxPane pane(pane_command(CHARTREC_BINARY, "", run), 80, 25);
    ASSERT_TRUE(pane.wait_for(menu_shown)) << size;
    pane.resize(columns, rows);
    pane.send_keys({"Enter"});
    pane.send_keys({"-l", run.path("data.txt")});
    pane.send_keys({"Enter"});
    std::this_thread::sleep_for(200ms);
    pane.send_keys({"C-\\"});
    EXPECT_TRUE(pane.wait_for([](const Rows& r) {
      return contains(r, "*Break*") && contains(r, "Hit any key to return to system");
    })) << size;
    EXPECT_EQ(status_after_report(pane, run), 1) << size;
    EXPECT_NE(run.read("data.txt.events").find("\"cause\":\"break\""), std::string::npos) << size;
  }
}

// Sixel chosen where the terminal does not announce it is drawn as asked,
// and the row below the picture says why it may not show.
TEST_F(TerminalFit, SixelChosenWhereItIsNotAnnouncedIsDrawnAndToldOfOnTheLastRow) {
  TmuxPane pane(pane_command(CHARTREC_BINARY, "--chart=sixel", dir), 80, 31);
  ASSERT_TRUE(pane.wait_for(menu_shown));
  ASSERT_TRUE(pane.pipe_output_to(dir.path("output")));
  start_recording(pane, "");
  EXPECT_TRUE(pane.wait_for([](const Rows& r) {
    return row(r, 31) == "This terminal does not announce sixel: if no chart shows, use --chart=text";
  }));
  EXPECT_TRUE(pane.wait_for([&](const Rows&) { return dir.read("output").find("\x1bP0;1;0q") != std::string::npos; }));
  pane.send_keys({"C-\\"});
  EXPECT_EQ(status_after_report(pane, dir), 1);
}

}  // namespace

#endif
