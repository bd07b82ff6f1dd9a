#include <gtest/gtest.h>

#include <filesystem>

#include "outlets/ship/checkpoint.h"
#include "tests/memory_source.h"
#include "tests/temp_dir.h"

namespace outlets::ship {
namespace {

const Checkpoint sample{{4096, 0x1234abcd, 0xfeed, 0xbeef}, 123456789, 4321};

TEST(ShipCheckpoint, TextReadsBackAndDamagedTextIsNone) {
  const std::string text = checkpoint_text(sample);
  EXPECT_EQ(parse_checkpoint(text), sample);
  // Built apart: a literal put into a temporary draws GCC 12's false
  // overlap warning in the optimised build.
  std::string other_version = "model627 ship checkpoint 2";
  other_version += text.substr(text.find('\n'));
  std::string bad_offset = text;
  bad_offset[text.find("data_offset ") + 12] = 'x';
  const std::string damaged[] = {
      "",
      text.substr(0, text.size() - 1),                 // the last line cut short
      text.substr(0, text.find("events_offset")),      // a member missing
      other_version,
      bad_offset,
      text + "more\n",
  };
  for (const std::string& bad : damaged) EXPECT_FALSE(parse_checkpoint(bad)) << bad;
}

TEST(ShipCheckpoint, IsReplacedWholeAndNothingIsLeftBeside) {
  TempDir dir;
  const std::string path = dir.path("x.dat.ship");
  EXPECT_FALSE(load_checkpoint(path));
  keep_checkpoint(path, sample);
  Checkpoint later = sample;
  later.data_offset += 30;
  keep_checkpoint(path, later);
  EXPECT_EQ(load_checkpoint(path), later);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  EXPECT_THROW(keep_checkpoint(dir.path("missing/x.dat.ship"), sample), std::runtime_error);
}

TEST(ShipCheckpoint, IdentityKnowsTheFileByItsContentAtThePosition) {
  const std::string records = "    0.00     1.000 \r\n    0.10     2.000 \r\n    0.20     3.000 \r\n";
  const std::string start = R"({"event":"start","time":"2026-03-07T10:00:00.00+01:00"})";
  MemorySource data(records);
  data.look();
  const std::uint64_t position = 40;  // after the second record
  const FileIdentity identity = identity_at(data, position, start);
  // The same file grown further is still the same file.
  data.append("    0.30     4.000 \r\n");
  data.look();
  EXPECT_EQ(identity_at(data, position, start), identity);
  // Another recording's records, or another start, are another file.
  MemorySource other("    0.00     1.000 \r\n    0.10     2.500 \r\n    0.20     3.000 \r\n");
  other.look();
  EXPECT_NE(identity_at(other, position, start), identity);
  EXPECT_NE(identity_at(data, position, R"({"event":"start","time":"2026-03-07T10:00:05.00+01:00"})"), identity);
}

}  // namespace
}  // namespace outlets::ship
