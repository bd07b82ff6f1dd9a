#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop.h"
#include "tests/png_file.h"
#include "tests/temp_dir.h"

#if defined(CHARTVIEW_BINARY) && defined(CHARTREC_BINARY)

namespace {

using namespace std::chrono_literals;

constexpr std::array<int, 3> light_green{85, 255, 85};

// Runs a built program to its end and gives its exit status.
int run(const std::vector<std::string>& argv, const std::string& directory) {
  desktop::ChildProcess program(argv, {}, directory);
  return program.wait(120s).value_or(-1);
}

// A recording by the chart recorder on the virtual clock into a file.
void record(const TempDir& dir, const std::string& keys, const std::string& wiring = "ch0=sine:2:0.01") {
  ASSERT_EQ(run({CHARTREC_BINARY, "--display=headless", "--clock=virtual", "--sim=" + wiring, "--keys=" + keys},
                dir.path("")),
            0);
}

std::size_t lines_of(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// The 80 characters of a screen dump's row.
std::string dump_row(const TempDir& dir, const std::string& dump, int row) {
  return dir.read(dump + ".txt").substr(static_cast<std::size_t>(row - 1) * 81, 80);
}

// An hour at 0.1 s with one record turned into a spike by hand: the whole
// view shows it, and the picture export is the screen dump's picture.
TEST(ChartviewBinary, ASpikeInAnHourShowsInTheWholeViewAndItsPictureIsTheScreenDump) {
  TempDir dir;
  record(dir, "{Enter}hour.txt{Enter}{wait 3600}E{Esc}");
  std::string data = dir.read("hour.txt");
  const std::size_t records = lines_of(data);
  ASSERT_GE(records, 36000u);
  constexpr std::size_t spike = 20000;
  data.replace(spike * 21 + 9, 10, "  4500.000");
  dir.write("hour.txt", data);

  ASSERT_EQ(run({CHARTVIEW_BINARY, "hour.txt", "--png=export.png"}, dir.path("")), 0);
  ASSERT_EQ(run({CHARTVIEW_BINARY, "hour.txt", "--display=headless", "--keys=E", "--screen-dump=dump"}, dir.path("")),
            0);
  EXPECT_EQ(dir.read("export.png"), dir.read("dump.png"));
  const auto png = read_png(dir.path("export.png"));
  ASSERT_TRUE(png);
  // 4.5 V is row 20; the sine of 2 V never goes above row 120.
  const int column = static_cast<int>(std::lround(spike * 639.0 / static_cast<double>(records - 1)));
  EXPECT_EQ(png->at(column, 20), light_green);
  std::set<int> high_columns;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (png->at(x, y) == light_green) high_columns.insert(x);
    }
  }
  EXPECT_EQ(high_columns, std::set<int>{column});
  EXPECT_EQ(dump_row(dir, "dump", 29).substr(0, 17), "RECORDS     " + std::to_string(records));
}

TEST(ChartviewBinary, AppendedRecordingsAndAKilledLastLine) {
  TempDir dir;
  record(dir, "{Enter}two.txt{Enter}{wait 10}E{Enter}two.txt{Enter}{wait 5}E{Esc}");
  const std::string data = dir.read("two.txt");
  dir.write("two.txt", data + "    5.10  12");
  ASSERT_EQ(run({CHARTVIEW_BINARY, "two.txt", "--display=headless", "--keys={dump last}BE", "--screen-dump=first"},
                dir.path("")),
            0);
  EXPECT_EQ(dump_row(dir, "last", 27).substr(54, 20), "RECORDING   2 OF   2");
  EXPECT_EQ(dump_row(dir, "last", 30).substr(44, 24), "UNREADABLE LINES       1");
  EXPECT_EQ(dump_row(dir, "first", 27).substr(54, 20), "RECORDING   1 OF   2");

  ASSERT_EQ(run({CHARTVIEW_BINARY, "two.txt", "--csv=two.csv"}, dir.path("")), 0);
  const std::string csv = dir.read("two.csv");
  // The recorder's events file beside the data file gives both recordings
  // their wall-clock times.
  EXPECT_EQ(csv.substr(0, 43), "recording,time_s,ch0_mV,wall_time,mark\n1,0,");
  EXPECT_EQ(lines_of(csv), lines_of(data) + 1);
  const std::size_t second = csv.find("\n2,0,");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(csv.substr(second, csv.find('\n', second + 1) - second).find(",1994-03-07T09:"), std::string::npos);
}

TEST(ChartviewBinary, CommandLineMistakesAreUsageErrors) {
  TempDir dir;
  dir.write("one.txt", "    0.00     1.000 \r\n    0.10     2.000 \r\n");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
    bool points_to_help = true;
  };
  const Case cases[] = {
      {{}, 2, "no data file given"},
      {{"missing.txt"}, 2, "cannot open missing.txt", false},
      {{"one.txt", "other.txt"}, 2, "one data file only"},
      {{"one.txt", "--recording=2"}, 2, "there is no recording 2 in one.txt (it holds 1)"},
      {{"one.txt", "--png=x.png", "--recording=2"}, 2, "there is no recording 2 in one.txt (it holds 1)"},
      {{"one.txt", "--recording=0"}, 2, "option --recording needs a recording number"},
      {{"one.txt", "--plus=-6000"}, 2, "the plus full scale must be above the minus full scale"},
      {{"one.txt", "--from=5", "--to=5"}, 2, "--to must be later than --from"},
      {{"one.txt", "--to=x"}, 2, "option --to needs a number, not 'x'"},
      {{"one.txt", "--display=nowhere"}, 2, "unknown display 'nowhere'"},
      {{"one.txt", "--png="}, 2, "option --png needs a file name"},
      {{"one.txt", "--board=ports"}, 2, "option --board is not taken: this program uses no board"},
      {{"one.txt", "--sim=base=768"}, 2, "option --sim is not taken: this program uses no board"},
      {{"one.txt", "--png=out.png", "--board=sim"}, 2, "option --board is not taken"},
      {{"one.txt", "--csv=out.csv", "--keys={Foo}"}, 2, "unknown key {Foo} in --keys"},
      {{"--store=http://store:8428"}, 2, "--store is read by the lab's page: give it with --serve"},
      {{"--serve", "--store=http://store:8428", "one.txt"}, 2, "give it without a data file"},
      {{"--serve", "--store=http://store:8428", "--csv=x.csv"}, 2, "give it without --ship, --follow, --png or --csv"},
      {{"--serve", "--store=store:8428"}, 2, "malformed --store 'store:8428' (http://HOST:8428)"},
      {{"--serve", "--store=http://store:8428/?a=b"}, 2, "malformed --store"},
      {{"--help"}, 0, "--follow"},
  };
  for (const Case& c : cases) {
    std::string command = std::string(CHARTVIEW_BINARY);
    for (const std::string& argument : c.arguments) command += " '" + argument + "'";
    command = "cd '" + dir.path("") + "' && " + command + " >out.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << command;
    const std::string output = dir.read("out.txt");
    EXPECT_NE(output.find(c.message), std::string::npos) << command << "\n" << output;
    if (c.status == 2) {
      // A mistake is one line, not followed by the option list.
      EXPECT_EQ(lines_of(output), 1u) << command << "\n" << output;
      EXPECT_EQ(output.ends_with("; see chartview --help\n"), c.points_to_help) << command;
    } else {
      EXPECT_NE(output.find("Usage: chartview [OPTION]... FILE"), std::string::npos) << command;
    }
    EXPECT_EQ(output.find("--board=sim|ports"), std::string::npos) << "the viewer takes no board options\n" << output;
  }
}

// A damaged events file is read as far as it is sound, with one line saying
// why: on the view's bottom row until a key, where a terminal's display does
// not wipe it at once, and on standard error for an export.
TEST(ChartviewBinary, ADamagedEventsFilesWarningIsOnTheBottomRowOrOnStandardError) {
  TempDir dir;
  dir.write("one.txt", "    0.00     1.000 \r\n    0.10     2.000 \r\n");
  dir.write("one.txt.events",
            R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0.00,"record":0,"format":1,)"
            R"("data_file_bytes_before":0})"
            "\ngarbage\n");
  const std::string warning = "events file damaged at line 2; read up to there";
  const std::string viewer = "cd '" + dir.path("") + "' && " + CHARTVIEW_BINARY;
  ASSERT_EQ(std::system((viewer + " one.txt --display=headless '--keys={dump warned}xE' 2>viewer.txt").c_str()), 0);
  EXPECT_EQ(dump_row(dir, "warned", 30), warning + std::string(80 - warning.size(), ' '));
  EXPECT_EQ(dir.read("viewer.txt"), "");
  ASSERT_EQ(std::system((viewer + " one.txt --display=headless '--keys=x{dump after}E' 2>/dev/null").c_str()), 0);
  EXPECT_EQ(dump_row(dir, "after", 30).substr(0, 35), "FROM        0.00 TO        0.10 sec");
  ASSERT_EQ(std::system((viewer + " one.txt --csv=one.csv 2>export.txt").c_str()), 0);
  EXPECT_EQ(dir.read("export.txt"), "chartview: " + warning + "\n");
}

// Opening a named pipe holds the viewer at start-up until a writer comes:
// once the writer's open returns, the viewer is past that point, and the
// signal sent then must end it as a break, not by the signal's default.
TEST(ChartviewBinary, ASignalWhileTheFileIsOpenedEndsTheViewerAsABreak) {
  TempDir dir;
  const std::string pipe = dir.path("data.pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  desktop::ChildProcess viewer({CHARTVIEW_BINARY, "data.pipe", "--display=headless", "--clock=virtual", "--keys=E",
                                "--screen-dump=end"},
                               {}, dir.path(""));
  ASSERT_TRUE(viewer.started());
  int writer = -1;
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while ((writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_GE(writer, 0) << "the viewer never opened the pipe";
  ASSERT_EQ(kill(viewer.pid(), SIGTERM), 0);
  const std::string records = "    0.00     1.000 \r\n    0.10     2.000 \r\n";
  EXPECT_EQ(write(writer, records.data(), records.size()), static_cast<ssize_t>(records.size()));
  close(writer);
  // Without the signal the script's E would end it with status 0.
  EXPECT_EQ(viewer.wait(60s), 1);
  EXPECT_FALSE(dir.read("end.txt").empty());
}

// The viewer follows a file that the recorder, on the virtual clock, is
// still writing: it starts with what is there and ends with every record.
TEST(ChartviewBinary, FollowsARecordingInProgress) {
  TempDir dir;
  desktop::ChildProcess recorder({CHARTREC_BINARY, "--display=headless", "--clock=virtual", "--sim=ch0=sine:2:0.01",
                                  "--keys={Enter}live.txt{Enter}{wait 10800}E{Esc}"},
                                 {}, dir.path(""));
  ASSERT_TRUE(recorder.started());
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (dir.read("live.txt").size() < 21 * 100 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  desktop::ChildProcess viewer({CHARTVIEW_BINARY, "live.txt", "--follow", "--display=headless",
                                "--keys={dump start}{wait 600}", "--screen-dump=end"},
                               {}, dir.path(""));
  ASSERT_EQ(recorder.wait(120s), 0);
  const std::string data = dir.read("live.txt");
  const std::size_t records = lines_of(data);
  const std::string last_time = data.substr(data.size() - 21, 8);
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(kill(viewer.pid(), SIGTERM), 0);
  EXPECT_EQ(viewer.wait(20s), 1);
  const std::string start = dump_row(dir, "start", 29).substr(0, 17);
  EXPECT_NE(start, "RECORDS    " + std::to_string(records)) << "the recording was over before the viewer started";
  EXPECT_EQ(dump_row(dir, "end", 29).substr(0, 17), "RECORDS    " + std::to_string(records));
  EXPECT_EQ(dump_row(dir, "end", 27).substr(54, 20), "RECORDING   1 OF   1");
  EXPECT_EQ(dump_row(dir, "end", 30).substr(0, 35), "FROM        0.00 TO    " + last_time + " sec");
}

}  // namespace

#endif
