#include <gtest/gtest.h>

#include <sys/resource.h>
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

// The soft limit on the size of the files that this process, and every
// program it starts, may write, while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit tight = saved_;
    tight.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

// A file size limit (ulimit -f) reached in the middle of a record ends the
// recording with the fault report, not by the limit's signal, and the data
// file keeps its whole records only. The limit is large enough for the
// final screen's text.
TEST(ChartrecBinary, AFileSizeLimitEndsWithTheFaultReportAndWholeRecords) {
  TempDir dir;
  const std::string command = std::string(CHARTREC_BINARY) +
                              " --display=headless --clock=virtual --sim=ch0=dc:1.25 \"--keys={Enter}" +
                              dir.path("limited.dat") + "{Enter}{wait 3000}E{Esc}\" --screen-dump=" +
                              dir.path("end") + " >/dev/null 2>&1";
  constexpr std::size_t limit = 16384;
  constexpr std::size_t record_length = 21;
  static_assert(limit % record_length != 0, "the limit falls inside a record");
  int status = 0;
  {
    const FileSizeLimit file_size_limit(limit);
    status = std::system(command.c_str());
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(dir.read("end.txt").find("Disk full in line No line number in module chartrec at address "),
            std::string::npos);
  const std::string data = dir.read("limited.dat");
  EXPECT_EQ(data.size(), limit / record_length * record_length);
  for (std::size_t start = 0; start < data.size(); start += record_length) {
    ASSERT_EQ(data.substr(start + 8, record_length - 8), "  1250.000 \r\n") << "record at " << start;
  }
}

}  // namespace

#endif
