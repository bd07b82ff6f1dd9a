/*
 * Checks FileTable, which maps file numbers to files opened for append. It runs both on real files
 * in a temporary directory through PosixFileSystem and on the fake file system, which counts
 * syncs, limits capacity and fails writes. The tests cover which fault an open raises and which
 * check wins, and where appending starts relative to an end-of-file mark or a cut-short record.
 * They also cover buffering until a line end or a 512-byte block, column counting, syncs paced by
 * the clock given to the table, and failed writes leaving only whole lines.
 */
#include "console/file_table.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/fault.h"
#include "console/file_name.h"
#include "platform/files/posix_file_system.h"
#include "tests/fakes.h"
#include "tests/temp_dir.h"

namespace {

using console::Fault;
using console::FileTable;
namespace message = console::fault_message;

// The message of the fault that a call throws, or "" when it throws none.
template <typename Call>
std::string fault_of(Call call) {
  try {
    call();
  } catch (const Fault& fault) {
    return fault.message();
  }
  return "";
}

class FileTableOnDisk : public ::testing::Test {
 protected:
  // Opens name inside the temporary directory, under number 3 unless told otherwise, and returns
  // the fault message, which is empty on success.
  std::string open(const std::string& name, int number = 3) {
    return fault_of([&] { table.open_for_append(dir.path(name), number); });
  }
  void write_line(int number, const std::string& text) {
    table.write_text(number, text);
    table.write_line_end(number);
  }

  TempDir dir;
  platform::PosixFileSystem file_system;
  double now = 0.0;
  // Declared after file_system and now, so both exist before the table that is handed them. The
  // clock reads now on every call.
  FileTable table{file_system, [this] { return now; }};
};

// With number 3 already taken, the cases rank the checks. A bad number (0 or 256) or an empty name
// comes first, then an already-open number or file, then an unavailable device, a bad name, a
// missing path and a directory. Device names match in any case and ignore anything after the
// colon. sub/../a.txt is recognised as the file already open under 3.
TEST_F(FileTableOnDisk, RefusesNamesAndNumbersInOrder) {
  ASSERT_EQ(open("a.txt", 3), "");
  std::filesystem::create_directory(dir.path("sub"));
  struct Case {
    std::string name;
    int number;
    std::string_view expected;
  };
  const Case cases[] = {
      {"", 3, message::bad_file_name_or_number},
      {"", 4, message::bad_file_name_or_number},
      {"x*y", 0, message::bad_file_name_or_number},
      {dir.path("x.txt"), 256, message::bad_file_name_or_number},
      {"LPT1:", 3, message::file_already_open},
      {dir.path("x.txt"), 3, message::file_already_open},
      {dir.path("a.txt"), 4, message::file_already_open},
      {dir.path("sub/../a.txt"), 4, message::file_already_open},
      {"LPT1:", 4, message::device_unavailable},
      {"lpt1:", 4, message::device_unavailable},
      {"Cons:extra", 4, message::device_unavailable},
      {"pipe:", 4, message::device_unavailable},
      {"KYBD:*", 4, message::device_unavailable},
      {"COM3:", 4, message::bad_file_name},
      {"a*b", 4, message::bad_file_name},
      {"a?b", 4, message::bad_file_name},
      {"a\"b", 4, message::bad_file_name},
      {"a\x01" "b", 4, message::bad_file_name},
      {"[dir]/a\tb", 4, message::bad_file_name},
      {"C:", 4, message::bad_file_name},
      {dir.path("sub/"), 4, message::bad_file_name},
      {std::string(300, 'n'), 4, message::bad_file_name},
      {dir.path("missing/x.txt"), 4, message::path_not_found},
      {dir.path("a.txt") + "/x.txt", 4, message::path_not_found},
      {dir.path("sub"), 4, message::path_file_access_error},
      {dir.path("fifo"), 4, message::device_unavailable},
  };
  // The fifo is created only here, after the case paths are built, and opening it is refused as an
  // unavailable device.
  ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
  for (const Case& c : cases) {
    EXPECT_EQ(fault_of([&] { table.open_for_append(c.name, c.number); }), c.expected) << c.name << " #" << c.number;
  }
  for (char c : std::string("+,:;<=>[]|")) {
    EXPECT_EQ(open(std::string("a") + c + "b", 4), message::bad_file_name) << c;
  }
}

TEST_F(FileTableOnDisk, CharacterDevicesTakeTextAsFilesDo) {
  table.open_for_append("/dev/null", 3);
  EXPECT_NO_THROW(write_line(3, "gone"));
  table.open_for_append("/dev/full", 4);
  // /dev/full refuses every write, and this surfaces as a disk-full fault at the line end.
  EXPECT_EQ(fault_of([&] { write_line(4, "no room"); }), message::disk_full);
}

TEST_F(FileTableOnDisk, ReservedCharactersAreAllowedInDirectories) {
  std::filesystem::create_directory(dir.path("[a+b]"));
  // The backslash is taken as a directory separator, and the brackets and plus in the directory
  // name are accepted.
  EXPECT_EQ(open("[a+b]\\data.txt"), "");
  write_line(3, "x");
  EXPECT_EQ(dir.read("[a+b]/data.txt"), "x\r\n");
}

TEST(FileNames, DriveLetterNamesMapToHostPaths) {
  // A drive letter is dropped. The rest stays relative unless it starts with a separator, and
  // backslashes become slashes.
  EXPECT_EQ(console::host_path("C:DATA.TXT"), "DATA.TXT");
  EXPECT_EQ(console::host_path("c:\\logs\\run1.txt"), "/logs/run1.txt");
  EXPECT_EQ(console::host_path("logs/run1.txt"), "logs/run1.txt");
}

TEST_F(FileTableOnDisk, CreatesAMissingFileAndWritesFromItsStart) {
  ASSERT_EQ(open("new.txt"), "");
  EXPECT_TRUE(table.is_open(3));
  EXPECT_FALSE(table.is_open(4));
  write_line(3, "    0.10 ");
  EXPECT_EQ(dir.read("new.txt"), "    0.10 \r\n");
}

TEST_F(FileTableOnDisk, AppendsOverTheFirstEndOfFileMarkNearTheEnd) {
  struct Case {
    std::string old_text;
    std::string expected;
  };
  std::string body(997, 'x');
  std::string marks_far_back = std::string(10, 'y') + '\x1a' + std::string(200, 'z');
  // In the third case the first mark is at offset 2, so NEW\r\n (5 bytes) overwrites offsets 2 to
  // 6 and leaves fg, because nothing is truncated. In the last case 200 bytes follow the mark,
  // which puts it outside the searched tail, so the text goes after the end.
  const Case cases[] = {
      {body + "\r\n\x1a", body + "\r\nNEW\r\n"},  // 1000 bytes, mark at offset 999
      {body + "\r\n", body + "\r\nNEW\r\n"},
      {"ab\x1a" "cd\x1a" "efg", "abNEW\r\nfg"},
      {marks_far_back, marks_far_back + "NEW\r\n"},
  };
  for (const Case& c : cases) {
    dir.write("old.txt", c.old_text);
    ASSERT_EQ(open("old.txt"), "");
    write_line(3, "NEW");
    table.close_all();
    EXPECT_EQ(dir.read("old.txt"), c.expected);
  }
}

TEST_F(FileTableOnDisk, ARecordReachesTheFileAtItsLineEnd) {
  ASSERT_EQ(open("data.txt"), "");
  table.write_text(3, "   12.50 ");
  EXPECT_EQ(dir.read("data.txt"), "");
  table.write_line_end(3);
  EXPECT_EQ(dir.read("data.txt"), "   12.50 \r\n");
}

TEST_F(FileTableOnDisk, ALongLineGoesOutInBlocksOf512Bytes) {
  ASSERT_EQ(open("data.txt"), "");
  std::string line(1100, 'q');
  table.write_text(3, line);
  // Two full 512-byte blocks (1024 bytes) go out at once and the other 76 bytes wait for the line
  // end, while column already counts all 1100.
  EXPECT_EQ(dir.read("data.txt"), line.substr(0, 1024));
  EXPECT_EQ(table.column(3), 1100);
  table.write_line_end(3);
  EXPECT_EQ(dir.read("data.txt"), line + "\r\n");
  EXPECT_EQ(table.column(3), 0);
}

TEST_F(FileTableOnDisk, ColumnCountsPrintableCharactersSinceTheCarriageReturn) {
  ASSERT_EQ(open("data.txt"), "");
  // The bell character is written but not counted, and the carriage return resets the count before
  // xy.
  table.write_text(3, "ab\x07" "c");
  EXPECT_EQ(table.column(3), 3);
  table.write_text(3, "\rxy");
  EXPECT_EQ(table.column(3), 2);
}

TEST_F(FileTableOnDisk, ClosingWritesTheBufferFreesTheNumbersAndMayBeRepeated) {
  ASSERT_EQ(open("data.txt"), "");
  table.write_text(3, "unfinished");
  table.close_all();
  EXPECT_EQ(dir.read("data.txt"), "unfinished");
  EXPECT_FALSE(table.is_open(3));
  // After the close, number 3 is unknown again, so a write to it gets the bad-name-or-number
  // fault. A second close_all is harmless.
  EXPECT_EQ(fault_of([&] { table.write_text(3, "x"); }), message::bad_file_name_or_number);
  table.close_all();
  EXPECT_EQ(open("data.txt"), "");
}

TEST_F(FileTableOnDisk, AFileLockedByAnotherProgramIsRefused) {
  dir.write("locked.txt", "");
  int other = ::open(dir.path("locked.txt").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  // A write lock taken on the open file description of a separate descriptor makes the table
  // refuse the file. Once that descriptor closes, the same open succeeds.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(open("locked.txt"), message::permission_denied);
  ::close(other);
  EXPECT_EQ(open("locked.txt"), "");
}

TEST_F(FileTableOnDisk, NoFreeHandleIsTooManyFiles) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup(0) returns the lowest free descriptor, and a limit equal to it leaves the table no
  // descriptor to get. The saved limit is restored before the check so later tests are unaffected.
  int lowest_free = ::dup(0);
  ::close(lowest_free);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::string result = open("data.txt");
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(result, message::too_many_files);
}

TEST_F(FileTableOnDisk, AFileThatMayOnlyBeWrittenIsAppendedAtItsEnd) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
  dir.write("wo.txt", "old\x1a");
  ::chmod(dir.path("wo.txt").c_str(), 0200);
  ASSERT_EQ(open("wo.txt"), "");
  write_line(3, "new");
  table.close_all();
  ::chmod(dir.path("wo.txt").c_str(), 0600);
  EXPECT_EQ(dir.read("wo.txt"), "old\x1anew\r\n");
  ::chmod(dir.path("wo.txt").c_str(), 0400);
  EXPECT_EQ(open("wo.txt"), message::path_file_access_error);
}

TEST(FileTableDurability, LinesAreMadeDurableAtLeastOncePerSecondAndAtClose) {
  fakes::FakeFileSystem file_system;
  double now = 100.0;
  FileTable table(file_system, [&] { return now; });
  table.open_for_append("data.txt", 3);
  const int& syncs = file_system.syncs;

  table.write_text(3, "first");
  EXPECT_EQ(syncs, 0);
  table.write_line_end(3);
  EXPECT_EQ(syncs, 1);
  // The first line end, at 100.0, syncs. Ends at 100.3, 100.6 and 100.9 are within a second of it
  // and do not. The end at 101.0 is a full second later and syncs. The line at 101.1 is left to
  // close_all, which syncs once more.
  for (double at : {100.3, 100.6, 100.9}) {
    now = at;
    table.write_line_end(3);
  }
  EXPECT_EQ(syncs, 1);
  now = 101.0;
  table.write_line_end(3);
  EXPECT_EQ(syncs, 2);
  now = 101.1;
  table.write_line_end(3);
  table.close_all();
  EXPECT_EQ(syncs, 3);
}

// A write that fails, or that the disk takes only in part (a full disk), is
// reported with its own fault; either way the file is left as it was before
// that line, and when the disk takes bytes again the close writes nothing
// twice.
TEST(FileTableDurability, EveryFailedWriteKeepsWholeLinesOnly) {
  struct Case {
    const char* what;
    std::string old_contents;
    std::uint64_t capacity;
    std::vector<std::string> lines;
    std::string kept;
  };
  // Mark inside the tail: xy\r\n overwrites offsets 2 to 5, giving abxy\r\nfgh, and zzzzzz\r\n at
  // offset 6 would reach 14 bytes, past 12, so the fgh it overwrote must come back. Long line: 11
  // bytes plus one 512-byte block fit in 600 but the rest does not, so a block already written is
  // taken back.
  const std::string long_line(600, '7');
  const Case cases[] = {
      {"new file", "", 15, {"    0.10 ", "    0.20 "}, "    0.10 \r\n"},
      {"appended file", "old\r\n", 8, {"new"}, "old\r\n"},
      {"end-of-file mark", "old\r\n\x1a", 8, {"new"}, "old\r\n\x1a"},
      {"mark inside the tail", "ab\x1a" "cdefgh", 12, {"xy", "zzzzzz"}, "abxy\r\nfgh"},
      {"line longer than the buffer", "", 600, {"    0.10 ", long_line}, "    0.10 \r\n"},
  };
  struct Failure {
    const char* what;
    std::optional<std::string> thrown;
    std::string_view reported;
  };
  // Past its capacity the fake either takes fewer bytes than asked without an error or throws the
  // given fault. A short write and a thrown full disk are both reported as disk full.
  const Failure failures[] = {
      {"write comes up short", std::nullopt, message::disk_full},
      {"write fails on a full disk or a file size limit", std::string(message::disk_full), message::disk_full},
      {"write fails with an I/O error", std::string(message::device_io_error), message::device_io_error},
  };
  for (const Failure& failure : failures) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << failure.what);
      fakes::FakeFileSystem file_system;
      file_system.set_contents("data.txt", c.old_contents);
      file_system.capacity = c.capacity;
      file_system.fault_beyond_capacity = failure.thrown;
      FileTable table(file_system, [] { return 0.0; });
      table.open_for_append("data.txt", 3);
      std::string fault;
      for (const std::string& line : c.lines) {
        fault = fault_of([&] {
          table.write_text(3, line);
          table.write_line_end(3);
        });
        if (!fault.empty()) break;
      }
      EXPECT_EQ(fault, failure.reported);
      EXPECT_EQ(file_system.contents("data.txt"), c.kept);
      EXPECT_FALSE(table.holds_unfinished_line());
      // With room again, the close must succeed and leave the kept bytes unchanged, so the failed
      // line is never written a second time.
      file_system.capacity.reset();
      EXPECT_EQ(fault_of([&] { table.close_all(); }), "");
      EXPECT_EQ(file_system.contents("data.txt"), c.kept);
    }
  }
}

// The host's own files, limited in size as a full disk limits them.
TEST_F(FileTableOnDisk, AFileSizeLimitLeavesTheFileAsItWasBeforeTheLine) {
  dir.write("data.txt", "old\r\n");
  ASSERT_EQ(open("data.txt"), "");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that passing the size limit fails the write instead of ending the
  // process. The first line brings the file to 16 bytes, within 20, and the second would need 27.
  const auto previous_action = ::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  tight.rlim_cur = 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  std::string first = fault_of([&] { write_line(3, "    0.10 "); });
  std::string second = fault_of([&] { write_line(3, "    0.20 "); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous_action);
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, message::disk_full);
  EXPECT_EQ(fault_of([&] { table.close_all(); }), "");
  EXPECT_EQ(dir.read("data.txt"), "old\r\n    0.10 \r\n");
}

}  // namespace

// A power loss comes on the machine's clock, not on the program's, which may
// be virtual: however far the program's clock runs, a sync waits for a
// second of the file system's clock.
TEST(FileTableDurability, TheConsolePacesSyncsByTheFileSystemsClock) {
  fakes::TestConsole test;
  test.console.open_for_append("data.txt", 1);
  auto write_line = [&](std::string_view text) {
    test.console.select_file_output(1);
    test.console.print_text(text, console::Ending::line_end);
  };
  write_line("first");
  // Idle steps move only the program's clock. test.files.seconds stays at 0, so the second line is
  // not synced.
  for (int hundredth = 0; hundredth < 1000; ++hundredth) test.console.idle();
  write_line("second");
  EXPECT_EQ(test.files.syncs, 1);
  // 0.99 is still under a second after the first sync at 0, so third is not synced, while at 1.0
  // fourth is.
  test.files.seconds = 0.99;
  write_line("third");
  EXPECT_EQ(test.files.syncs, 1);
  test.files.seconds = 1.0;
  write_line("fourth");
  EXPECT_EQ(test.files.syncs, 2);
  EXPECT_EQ(test.files.contents("data.txt"), "first\r\nsecond\r\nthird\r\nfourth\r\n");
}

namespace {

// A record a crash cut short at the end of a file is cut off, so that the
// next one starts a line of its own; every whole line before it stays, and
// other text (not a record's) is appended to as ever.
TEST(FileTableAppend, ARecordCutShortAtTheEndIsCutOff) {
  struct Case {
    const char* before;
    const char* after;
  };
  const std::string record = "    0.00  1250.000 \r\n";
  // A trailing partial record, even one ending in a lone \r, is cut back to the last \r\n. A file
  // holding only one becomes empty, and a bare \n counts as a line end.
  const Case cases[] = {
      {"    1.00  12.000 \r\n   12.34  12", "    1.00  12.000 \r\n"},
      {"    1.00  12.000 \r\n   12.34  1250.000 \r", "    1.00  12.000 \r\n"},
      {"    1.00  12.000 \r\n  %100000.00", "    1.00  12.000 \r\n"},
      {"    2.5", ""},
      {"notes\r\nrun by Ann", "notes\r\nrun by Ann"},
      {"    1.00  12.000 \r\n", "    1.00  12.000 \r\n"},
      {"    1.00  12.000 \n   3.", "    1.00  12.000 \n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    fakes::FakeFileSystem files;
    files.set_contents("data.txt", c.before);
    FileTable table(files, [] { return 0.0; });
    table.open_for_append("data.txt", 3);
    // position gives the offset where appending starts, which is the length of the kept text.
    EXPECT_EQ(table.position(3), std::string(c.after).size());
    table.write_text(3, record.substr(0, record.size() - 2));
    table.write_line_end(3);
    table.close_all();
    EXPECT_EQ(files.contents("data.txt"), c.after + record);
  }
}

}  // namespace
