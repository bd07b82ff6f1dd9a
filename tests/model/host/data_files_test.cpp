/*
 * Tests file handling against real files in a temporary directory. A MappedFile is read through
 * chartview's Recordings and DataReader, and followed as it grows, is cut short or is replaced. An
 * ExportFile leaves its target untouched until finish() and writes devices directly. `same_file`
 * recognises one file under different names.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "chartview/data_reader.h"
#include "chartview/recordings.h"
#include "host/export_file.h"
#include "host/mapped_file.h"
#include "tests/temp_dir.h"

namespace {

std::string records(int count, double start, double millivolts) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    // One record per line: a time that rises by 0.1, then +millivolts and -millivolts, a trailing
    // space and CRLF.
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", start + i * 0.1, millivolts, -millivolts);
    text += line;
  }
  return text;
}

struct ReadFile {
  // Members are built in declaration order (file, recordings, reader), which is the order their
  // constructors need, and the whole file is read at once.
  explicit ReadFile(const std::string& path) : file(path), recordings(file), reader(file, recordings) { read(); }
  void read() {
    while (reader.behind()) reader.read_step();
  }
  host::MappedFile file;
  chartview::Recordings recordings;
  chartview::DataReader reader;
};

TEST(MappedDataFile, ReadsAFileFromDisk) {
  TempDir dir;
  // Three thousand full records, one line with only two values, and a last line cut off with no
  // line end.
  dir.write("data.txt", records(3000, 0.0, 2.0) + "    1.00     1.000 \r\n    2.00  ");
  ReadFile data(dir.path("data.txt"));
  // finish() also takes the last, unterminated line, which counts as the one unreadable line.
  data.reader.finish();
  ASSERT_EQ(data.recordings.count(), 2u);
  EXPECT_EQ(data.recordings[0].size(), 3000u);
  EXPECT_EQ(data.recordings[0].reading(1, 2999), -2.0f);
  EXPECT_EQ(data.recordings[1].size(), 1u);
  EXPECT_EQ(data.recordings.unreadable_lines(), 1);
  // Opening a missing file throws at construction.
  EXPECT_THROW(host::MappedFile(dir.path("missing.txt")), std::runtime_error);
}

// Followed like tail -F: what is appended is read on, a file cut short or
// another file at the name is read from its start.
TEST(MappedDataFile, FollowsGrowthAndStartsOverOnACutOrANewFile) {
  TempDir dir;
  const std::string path = dir.path("data.txt");
  dir.write("data.txt", records(100, 0.0, 1000.0));
  ReadFile data(path);
  {
    // The temporary stream is closed at the end of the statement, so the appended records are on
    // disk before look().
    std::ofstream(path, std::ios::binary | std::ios::app) << records(50, 10.0, 1000.0);
  }
  // Plain growth is not reported by look(); read() just continues, reaching 150 records.
  EXPECT_FALSE(data.reader.look());
  data.read();
  EXPECT_EQ(data.recordings[0].size(), 150u);

  struct Case {
    const char* name;
    bool replace;  // a new file renamed into place, or the same one rewritten
    int records;
  };
  for (const Case c : {Case{"cut short", false, 20}, Case{"replaced", true, 400}, Case{"replaced, shorter", true, 5}}) {
    if (c.replace) {
      dir.write("new.txt", records(c.records, 0.0, 3000.0));
      std::filesystem::rename(dir.path("new.txt"), path);
    } else {
      dir.write("data.txt", records(c.records, 0.0, 3000.0));
    }
    // After a cut or a replacement look() reports a fresh start, and the reread holds only the new
    // records, starting at 3000 mV.
    EXPECT_TRUE(data.reader.look()) << c.name;
    data.read();
    ASSERT_EQ(data.recordings.count(), 1u) << c.name;
    EXPECT_EQ(data.recordings[0].size(), static_cast<std::size_t>(c.records)) << c.name;
    EXPECT_EQ(data.recordings[0].reading(0, 0), 3000.0f) << c.name;
  }
}

TEST(ExportFile, AppearsOnlyWhenWholeAndNeverRemovesWhatItDidNotMake) {
  TempDir dir;
  const std::string target = dir.path("out.csv");
  dir.write("out.csv", "old");
  {
    host::ExportFile out(target);
    out.write("new, not finished");
  }
  // Destroyed without finish(): the old content stays, and the directory still holds only out.csv,
  // with nothing left behind.
  EXPECT_EQ(dir.read("out.csv"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("")), {}), 1);
  {
    host::ExportFile out(target);
    out.write("new");
    out.finish();
  }
  EXPECT_EQ(dir.read("out.csv"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("")), {}), 1);
  // A target in a directory that does not exist throws at construction.
  EXPECT_THROW(host::ExportFile(dir.path("no/such/dir.csv")), std::runtime_error);
}

// A device is written directly: a failure is reported and the device stays.
TEST(ExportFile, ADeviceIsWrittenDirectlyAndKept) {
  {
    host::ExportFile out("/dev/null");
    out.write("anything");
    out.finish();
  }
  {
    host::ExportFile out("/dev/full");
    // The write error on /dev/full surfaces as runtime_error from write() itself.
    EXPECT_THROW(out.write("anything"), std::runtime_error);
  }
  struct stat device {};
  ASSERT_EQ(stat("/dev/full", &device), 0);
  // The device is still a character device afterwards, so it was written in place and not
  // replaced.
  EXPECT_TRUE(S_ISCHR(device.st_mode));
}

TEST(ExportFile, KnowsTheSameFileByAnyName) {
  TempDir dir;
  dir.write("data.txt", "x");
  EXPECT_TRUE(host::same_file(dir.path("data.txt"), dir.path("./data.txt")));
  EXPECT_FALSE(host::same_file(dir.path("data.txt"), dir.path("other.txt")));
}

}  // namespace
