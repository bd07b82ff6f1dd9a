#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/temp_dir.h"

#ifdef VOLTMON_BINARY

namespace {

// The built program as a user starts it, headless on the simulated board:
// one readout line, a screen dump, then the menu's exit.
TEST(VoltmonBinary, MeasuresAndExitsThroughTheMenu) {
  TempDir dir;
  const std::string command = std::string(VOLTMON_BINARY) +
                              " --display=headless --clock=virtual --sim=ch0=dc:-2.5,din=1 \"--keys=Y{dump " +
                              dir.path("line") + "}M6{Enter}\" --screen-dump=" + dir.path("end") + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string line = dir.read("line.txt");
  ASSERT_EQ(line.size(), 25u * 81u);
  EXPECT_EQ(line.substr(2 * 81, 53), "  262144   -2.50000   -2.50000   -2.50000    0.00000 ");
  EXPECT_EQ(line.substr(24 * 81 + 62, 18), "Digital Input OFF ");
  EXPECT_EQ(dir.read("end.txt"), [] {
    std::string blank;
    for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
    return blank;
  }());
}

}  // namespace

#endif
