#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/temp_dir.h"

#ifdef CHARTREC_BINARY

namespace {

// The built program as a user starts it, headless on the simulated board:
// a recording into a file, a dump of the chart, then the exit key and Esc.
// The file's name, typed in PC characters, is found on disk in UTF-8.
TEST(ChartrecBinary, RecordsIntoAFileAndEndsFromTheMenu) {
  TempDir dir;
  const std::string command = std::string(CHARTREC_BINARY) +
                              " --display=headless --clock=virtual --sim=ch0=dc:1.25 \"--keys={Enter}" +
                              dir.path("café.dat") + "{Enter}{wait 1}{dump " + dir.path("chart") +
                              "}E{Esc}\" --screen-dump=" + dir.path("end") + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string chart = dir.read("chart.txt");
  ASSERT_EQ(chart.size(), 30u * 81u);
  EXPECT_EQ(chart.substr(26 * 81, 14), "0=    1250.000");
  EXPECT_EQ(chart.substr(28 * 81, 6), "SCAN #");
  const std::string data = dir.read("caf\xc3\xa9.dat");
  ASSERT_GE(data.size(), 5u * 21u);
  EXPECT_EQ(data.substr(0, 21), "    0.00  1250.000 \r\n");
  EXPECT_EQ(data.size() % 21, 0u);
  EXPECT_EQ(dir.read("end.txt").substr(5 * 81 + 21, 22), "627 CONFIGURATION MENU");
}

}  // namespace

#endif
