#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "outlets/web/csv_download.h"
#include "platform/files/record_files.h"
#include "record_index/followed_file.h"
#include "tests/temp_dir.h"

namespace {

std::string records(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(1000 + i) + ".00     1.500 \r\n";
  return text;
}

// What a download gives until it ends: its bytes, and whether it was cut off.
struct Taken {
  std::string bytes;
  bool cut_off = false;
};

Taken take_rest(outlets::web::CsvDownload& download) {
  Taken taken;
  char buffer[4096];
  try {
    while (const std::size_t count = download.fill(buffer, sizeof buffer)) taken.bytes.append(buffer, count);
  } catch (const std::runtime_error&) {
    taken.cut_off = true;
  }
  return taken;
}

// A download holds the records the file held when it was asked for; a file
// cut short or replaced meanwhile, whether the review has looked at it again
// or not, ends it cut off rather than short or made of another file's records.
TEST(CsvDownload, IsTheExportOfItsSpanOrEndsCutOff) {
  enum class Change { none, cut_short, replaced };
  struct Case {
    const char* what;
    Change change;
    bool looked_again;  // by a request that came meanwhile
  };
  const Case cases[] = {{"untouched", Change::none, true},
                        {"cut short", Change::cut_short, false},
                        {"replaced, not looked at again", Change::replaced, false},
                        {"replaced, looked at again", Change::replaced, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.path("run.dat");
    dir.write("run.dat", records(20'000));
    platform::RecordFiles files;
    auto file = std::make_shared<record_index::FollowedFile>(files, path);
    file->catch_up();
    outlets::web::CsvDownload download(file, {});
    char start[100];
    ASSERT_GT(download.fill(start, sizeof start), 0u);
    if (c.change == Change::replaced) {
      dir.write("new.dat", records(30'000));
      std::filesystem::rename(dir.path("new.dat"), path);
    } else if (c.change == Change::cut_short) {
      ASSERT_EQ(truncate(path.c_str(), 100), 0);
    }
    if (c.looked_again) file->catch_up();
    const Taken rest = take_rest(download);
    EXPECT_EQ(rest.cut_off, c.change != Change::none);
    if (c.change == Change::none) {
      EXPECT_EQ(std::count(rest.bytes.begin(), rest.bytes.end(), '\n'), 20'000);
    }
  }
}

}  // namespace
