#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "record_index/csv_export.h"
#include "record_index/data_reader.h"
#include "record_index/events_feed.h"
#include "record_index/recordings.h"
#include "record_index/saved_index.h"
#include "platform/files/export_file.h"
#include "platform/files/file_when_present.h"
#include "platform/files/index_cache.h"
#include "platform/files/file_source.h"
#include "tests/temp_dir.h"

namespace {

std::string records(int count, double start, double millivolts) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", start + i * 0.1, millivolts, -millivolts);
    text += line;
  }
  return text;
}

struct ReadFile {
  explicit ReadFile(const std::string& path) : file(path), recordings(file), reader(file, recordings) { read(); }
  void read() {
    while (reader.behind()) reader.read_step();
  }
  platform::FileSource file;
  record_index::Recordings recordings;
  record_index::DataReader reader;
};

TEST(FileSource, ReadsAFileFromDisk) {
  TempDir dir;
  dir.write("data.txt", records(3000, 0.0, 2.0) + "    1.00     1.000 \r\n    2.00  ");
  ReadFile data(dir.path("data.txt"));
  data.reader.finish();
  ASSERT_EQ(data.recordings.count(), 2u);
  EXPECT_EQ(data.recordings[0].size(), 3000u);
  EXPECT_EQ(data.recordings[0].reading(1, 2999), -2.0f);
  EXPECT_EQ(data.recordings[1].size(), 1u);
  EXPECT_EQ(data.recordings.unreadable_lines(), 1);
  EXPECT_THROW(platform::FileSource(dir.path("missing.txt")), std::runtime_error);
}

// Followed like tail -F: what is appended is read on, a file cut short or
// another file at the name is read from its start.
TEST(FileSource, FollowsGrowthAndStartsOverOnACutOrANewFile) {
  TempDir dir;
  const std::string path = dir.path("data.txt");
  dir.write("data.txt", records(100, 0.0, 1000.0));
  ReadFile data(path);
  {
    std::ofstream(path, std::ios::binary | std::ios::app) << records(50, 10.0, 1000.0);
  }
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
    EXPECT_TRUE(data.reader.look()) << c.name;
    data.read();
    ASSERT_EQ(data.recordings.count(), 1u) << c.name;
    EXPECT_EQ(data.recordings[0].size(), static_cast<std::size_t>(c.records)) << c.name;
    EXPECT_EQ(data.recordings[0].reading(0, 0), 3000.0f) << c.name;
  }
}

// Another process cuts the file short between a look and the use of the
// bytes it told of: a read as large as a reader's step gives what is there,
// every byte of it can be touched, and the next look starts the file anew.
// Run in a child, since a fault there would end the whole test program.
TEST(FileSourceDeathTest, ACutBetweenALookAndALargeReadDoesNotFault) {
  TempDir dir;
  const std::string path = dir.path("data.txt");
  const std::string text = records(200'000, 0.0, 1000.0);
  dir.write("data.txt", text);
  const std::uint64_t kept = 4096 * 3 + 100;
  EXPECT_EXIT(
      {
        platform::FileSource file(path);
        file.look();
        const std::uint64_t known = file.size();
        if (truncate(path.c_str(), static_cast<off_t>(kept)) != 0) std::exit(3);
        const std::string_view bytes = file.bytes(0, known);
        unsigned sum = 0;
        for (const char c : bytes) sum += static_cast<unsigned char>(c);
        const bool what_is_there = bytes == std::string_view(text).substr(0, kept) && sum > 0;
        const bool anew = file.look() == console::DataSource::Change::started && file.size() == kept;
        std::exit(what_is_there && anew ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

// Records indexed before another process cut the file short: whatever asks
// for them is given values within the index, and an export of them fails
// rather than come out short or made up, until the next look starts anew.
TEST(FileSource, RecordsCutAwayAfterIndexingStayWithinTheIndexAndFailAnExport) {
  TempDir dir;
  const std::string path = dir.path("data.txt");
  const std::string text = records(3000, 0.0, 2.0);
  dir.write("data.txt", text);
  ReadFile data(path);
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(text.size() / 3)), 0);
  const record_index::Recording& recording = data.recordings[0];
  for (const std::size_t record : {1500u, 2999u}) {
    EXPECT_GE(recording.time(record), 0.0) << record;
    EXPECT_LE(recording.time(record), recording.last_time()) << record;
    EXPECT_EQ(recording.span(1, record, record + 1).low, -2.0f) << record;
  }
  struct Discard : console::ByteSink {
    void write(std::string_view) override {}
  } discard;
  struct NoWork : record_index::LongWork {
    void step(double) override {}
  } work;
  EXPECT_THROW(record_index::write_csv(discard, data.recordings, {}, work), std::runtime_error);
  EXPECT_TRUE(data.reader.look());
  data.read();
  EXPECT_EQ(data.recordings[0].size(), 1000u);
}

// What the index of a file's records tells the view: each block's place,
// times and the span of its first channel's readings.
std::string index_of(const record_index::Recordings& recordings) {
  std::string text;
  char line[160];
  for (const record_index::Recording& recording : recordings.all()) {
    for (const record_index::Block& b : recording.blocks()) {
      std::snprintf(line, sizeof line, "%llu-%llu: %u records, %.2f-%.2f s, %.3f-%.3f mV\n",
                    static_cast<unsigned long long>(b.offset), static_cast<unsigned long long>(b.end), b.count,
                    b.first_time, b.last_time, b.span[0].low, b.span[0].high);
      text += line;
    }
    text += "--\n";
  }
  return text;
}

// A file cut and written again between two looks, as long as before or
// longer, has the same identity and no lesser length: its first and last
// bytes known tell it from one appended to, and it is read from its start.
TEST(FileSource, StartsOverOnAFileWrittenAgainInPlace) {
  struct Case {
    const char* name;
    std::string rewritten;
  };
  for (const Case& c : {Case{"other records, longer", records(401, 0.0, 3000.0)},
                        Case{"the same start, longer",
                             records(150, 0.0, 1000.0) + records(50, 15.0, 3000.0) + records(201, 20.0, 1000.0)},
                        Case{"as long as before", records(200, 0.0, 3000.0)}}) {
    TempDir dir;
    const std::string path = dir.path("data.txt");
    dir.write("data.txt", records(200, 0.0, 1000.0));
    ReadFile followed(path);
    dir.write("data.txt", c.rewritten);
    EXPECT_TRUE(followed.reader.look()) << c.name;
    followed.read();
    EXPECT_EQ(index_of(followed.recordings), index_of(ReadFile(path).recordings)) << c.name;
  }
}

// The events file beside a data file may come later than the data file, or
// never: until a regular file stands at its name it holds nothing, and its
// coming is a new file; a FIFO there is none, so it never holds the viewer.
TEST(EventsFileOnDisk, IsNothingUntilARegularFileComes) {
  TempDir dir;
  const std::string path = dir.path("data.txt.events");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  platform::FileWhenPresent file(path);
  record_index::EventsFeed feed(file);
  EXPECT_FALSE(file.present());
  EXPECT_FALSE(feed.read_new());
  std::filesystem::remove(path);
  const std::string start =
      R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0.00,"record":0,"format":1,)"
      R"("data_file_bytes_before":0})"
      "\n";
  dir.write("data.txt.events", start);
  EXPECT_TRUE(feed.read_new());
  EXPECT_TRUE(file.present());
  EXPECT_EQ(feed.log().recordings.size(), 1u);
  {
    std::ofstream(path, std::ios::binary | std::ios::app) << start;
  }
  EXPECT_TRUE(feed.read_new());
  EXPECT_EQ(feed.log().recordings.size(), 2u);
  EXPECT_FALSE(feed.read_new());
}

TEST(ExportFile, AppearsOnlyWhenWholeAndNeverRemovesWhatItDidNotMake) {
  TempDir dir;
  const std::string target = dir.path("out.csv");
  dir.write("out.csv", "old");
  {
    platform::ExportFile out(target);
    out.write("new, not finished");
  }
  EXPECT_EQ(dir.read("out.csv"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("")), {}), 1);
  {
    platform::ExportFile out(target);
    out.write("new");
    out.finish();
  }
  EXPECT_EQ(dir.read("out.csv"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("")), {}), 1);
  EXPECT_THROW(platform::ExportFile(dir.path("no/such/dir.csv")), std::runtime_error);
}

// A device is written directly: a failure is reported and the device stays.
TEST(ExportFile, ADeviceIsWrittenDirectlyAndKept) {
  {
    platform::ExportFile out("/dev/null");
    out.write("anything");
    out.finish();
  }
  {
    platform::ExportFile out("/dev/full");
    EXPECT_THROW(out.write("anything"), std::runtime_error);
  }
  struct stat device {};
  ASSERT_EQ(stat("/dev/full", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
}

// A link to a file stays a link: the file it leads to is replaced.
TEST(ExportFile, ALinkToAFileStaysALink) {
  TempDir dir;
  dir.write("real.csv", "old");
  std::filesystem::create_symlink(dir.path("real.csv"), dir.path("link.csv"));
  platform::ExportFile out(dir.path("link.csv"));
  out.write("new");
  out.finish();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.csv")));
  EXPECT_EQ(dir.read("real.csv"), "new");
}

TEST(ExportFile, KnowsTheSameFileByAnyName) {
  TempDir dir;
  dir.write("data.txt", "x");
  EXPECT_TRUE(platform::same_file(dir.path("data.txt"), dir.path("./data.txt")));
  EXPECT_FALSE(platform::same_file(dir.path("data.txt"), dir.path("other.txt")));
}

}  // namespace

namespace {

// A large file's index is kept and taken up again while the file is the
// same; a file changed since, a damaged index or a cache that cannot be
// written all fall back to reading the file.
TEST(IndexCache, KeepsAnIndexOnlyWhileTheFileIsTheSame) {
  TempDir dir;
  const std::string path = dir.path("data.txt");
  dir.write("data.txt", records(3000, 0.0, 1.0) + "garbage\r\n" + records(10, 0.0, 2.0) + "    9.00  ");
  const std::string folder = dir.path("cache");
  {
    ReadFile data(path);
    platform::IndexCache(folder, data.file.identity()).save(record_index::saved_index(data.recordings, data.reader, data.file));
  }
  struct Taken {
    bool restored = false;
    std::size_t recordings = 0;
    std::int64_t unreadable = 0;
  };
  const auto take = [&] {
    platform::FileSource file(path);
    record_index::Recordings recordings(file);
    record_index::DataReader reader(file, recordings);
    const auto index = platform::IndexCache(folder, file.identity()).load();
    Taken taken;
    taken.restored = index && record_index::restore_index(*index, recordings, reader, file);
    if (taken.restored) {
      EXPECT_FALSE(reader.behind());
      EXPECT_EQ(recordings[0].reading(1, 2999), -1.0f);
      EXPECT_EQ(recordings[1].size(), 10u);
    }
    reader.finish();
    taken.recordings = recordings.count();
    taken.unreadable = recordings.unreadable_lines();
    return taken;
  };
  const Taken first = take();
  EXPECT_TRUE(first.restored);
  EXPECT_EQ(first.recordings, 2u);
  EXPECT_EQ(first.unreadable, 2);

  // The same size, another last record: never shown from the index.
  std::string data = dir.read("data.txt");
  data[data.size() - 14] = '7';
  dir.write("data.txt", data);
  EXPECT_FALSE(take().restored);

  const std::string index_file = std::filesystem::directory_iterator(folder)->path().string();
  for (const char* damage : {"cut", "flipped"}) {
    {
      ReadFile again(path);
      platform::IndexCache(folder, again.file.identity())
          .save(record_index::saved_index(again.recordings, again.reader, again.file));
    }
    std::ifstream in(index_file, std::ios::binary);
    std::string index{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    if (std::string(damage) == "cut") {
      index.resize(index.size() - 100);
    } else {
      index[index.size() / 2] ^= 1;
    }
    std::ofstream(index_file, std::ios::binary | std::ios::trunc) << index;
    EXPECT_FALSE(take().restored) << damage;
  }

  std::filesystem::remove_all(folder);
  dir.write("cache", "a file where the folder should be");
  ReadFile blocked(path);
  platform::IndexCache(folder, blocked.file.identity())
      .save(record_index::saved_index(blocked.recordings, blocked.reader, blocked.file));
  EXPECT_FALSE(platform::IndexCache(folder, blocked.file.identity()).load());
}

}  // namespace
