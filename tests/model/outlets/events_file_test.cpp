#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/fault.h"
#include "event_lines/wall_time.h"
#include "outlets/events_file/appended_lines.h"
#include "outlets/events_file/previous_recording.h"
#include "outlets/events_file/events_file_writer.h"
#include "platform/clocks/local_time_offset.h"
#include "platform/files/posix_file_system.h"
#include "tests/fakes.h"
#include "tests/temp_dir.h"

namespace {

// The zone the local time of the test's clocks is read in.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~LocalZone() {
    if (old_.empty()) {
      ::unsetenv("TZ");
    } else {
      ::setenv("TZ", old_.c_str(), 1);
    }
    ::tzset();
  }

 private:
  std::string old_;
};

TEST(WallTime, LocalTimeWithItsOffsetFromUtc) {
  struct Case {
    const char* zone;
    console::DateTime t;
    const char* text;
  };
  const Case cases[] = {
      {"UTC0", {2026, 3, 7, 10, 0, 0, 0}, "2026-03-07T10:00:00.00+00:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", {2026, 3, 7, 10, 0, 0, 5}, "2026-03-07T10:00:00.05+01:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", {2026, 7, 1, 23, 59, 59, 99}, "2026-07-01T23:59:59.99+02:00"},
      {"EST5EDT,M3.2.0,M11.1.0", {1994, 3, 7, 9, 0, 0, 0}, "1994-03-07T09:00:00.00-05:00"},
      {"<+0530>-5:30", {2026, 1, 2, 3, 4, 5, 6}, "2026-01-02T03:04:05.06+05:30"},
  };
  for (const Case& c : cases) {
    const LocalZone zone(c.zone);
    const int offset = platform::local_utc_offset_minutes(c.t);
    EXPECT_EQ(event_lines::wall_time_text(event_lines::wall_time_of(c.t, offset)), c.text) << c.zone;
  }
}

// Lines appended to a file held in memory, the monotonic clock set by the
// test.
struct AppendedLinesInMemory : ::testing::Test {
  std::unique_ptr<outlets::AppendedLines> open() {
    return std::make_unique<outlets::AppendedLines>(files.open_for_update("run.dat.events"),
                                                 [this] { return files.monotonic_seconds(); });
  }
  std::string contents() const { return files.contents("run.dat.events"); }

  fakes::FakeFileSystem files;
};

TEST_F(AppendedLinesInMemory, AppendsWholeLinesAfterWhatIsThere) {
  files.set_contents("run.dat.events", "{\"event\":\"end\"}\n");
  open()->append("{\"a\":1}");
  EXPECT_EQ(contents(), "{\"event\":\"end\"}\n{\"a\":1}\n");
}

// A last line that a crash or a power cut cut short is no line a reader
// could take: it is cut off, and the whole lines before it stay.
TEST_F(AppendedLinesInMemory, ALastLineCutShortIsCutOff) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"event\":\"end\"}\n{\"eve", "{\"event\":\"end\"}\n"},
      {"{\"eve", ""},
      {"{\"event\":\"end\"}\n", "{\"event\":\"end\"}\n"},
  };
  for (const auto& [before, kept] : cases) {
    SCOPED_TRACE(before);
    files.set_contents("run.dat.events", before);
    const auto lines = open();
    EXPECT_EQ(contents(), kept);
    EXPECT_EQ(lines->last_line(), std::string(kept).empty() ? "" : "{\"event\":\"end\"}");
    lines->append("{\"a\":1}");
    lines->append("{\"b\":2}");
    EXPECT_EQ(contents(), std::string(kept) + "{\"a\":1}\n{\"b\":2}\n");
    EXPECT_EQ(lines->last_line(), "{\"b\":2}");
  }
}

// What the last line and the data file tell of the recording before a new
// one: an end event is a clean end; any other last event an unclean one,
// last seen at that event or at the data file's last record after it.
TEST(PreviousRecording, AnUncleanEndAndItsGap) {
  const std::string start =
      R"({"event":"start","time":"2026-03-07T10:00:00.00+01:00","elapsed":0.00,"record":40,"format":1,)"
      R"("data_file_bytes_before":840})";
  const std::string mark = R"({"event":"mark","time":"2026-03-07T10:01:00.00+01:00","elapsed":60.00,"record":640,"mark":1,"scan":600})";
  const std::string end = R"({"event":"end","time":"2026-03-07T10:05:00.00+01:00","elapsed":300.00,"record":3040,"cause":"exit_key"})";
  // 10:10:00 at +01:00.
  const double now = event_lines::utc_seconds(*event_lines::parse_wall_time("2026-03-07T10:10:00.00+01:00"));
  struct Case {
    std::string last_line;
    std::int64_t records_now;
    std::optional<double> last_record_elapsed;
    std::optional<double> gap;
  };
  const Case cases[] = {
      {end, 3040, 300.0, std::nullopt},
      {start, 40, 5.0, 600.0},          // no record of its own: last seen at its start
      {start, 1040, 100.0, 500.0},      // its last record 100 s in
      {mark, 1240, 80.0, 520.0},        // 20 s of records after the mark
      {mark, 640, 300.0, 540.0},        // the data file's last record is the mark's own
      {"{\"event\":\"sta", 40, 5.0, std::nullopt},
      {"", 0, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_line);
    const std::optional<double> gap = outlets::unclean_gap(c.last_line, c.records_now, c.last_record_elapsed, now);
    ASSERT_EQ(gap.has_value(), c.gap.has_value());
    if (gap) {
      EXPECT_NEAR(*gap, *c.gap, 1e-6);
    }
  }
}

// A disk that takes part of the line, or fails after taking part of it.
TEST_F(AppendedLinesInMemory, ALineTheDiskTakesInPartLeavesTheFileAsItWas) {
  const std::optional<std::string> failures[] = {std::nullopt, std::string(console::fault_message::device_io_error)};
  for (const std::optional<std::string>& failure : failures) {
    files.set_contents("run.dat.events", "{\"a\":1}\n");
    files.capacity = 12;
    files.fault_beyond_capacity = failure;
    const auto lines = open();
    try {
      lines->append("{\"b\":2}");
      ADD_FAILURE() << "a full disk was taken";
    } catch (const console::Fault& fault) {
      EXPECT_EQ(fault.message(), failure.value_or(std::string(console::fault_message::disk_full)));
    }
    EXPECT_EQ(contents(), "{\"a\":1}\n");
    files.capacity.reset();
    lines->append("{\"c\":3}");
    EXPECT_EQ(contents(), "{\"a\":1}\n{\"c\":3}\n");
  }
}

TEST_F(AppendedLinesInMemory, SyncsAtOnceFirstThenOnceASecondOfTheMonotonicClock) {
  const auto lines = open();
  lines->append("{\"n\":1}");
  EXPECT_EQ(files.syncs, 1);
  files.seconds += 0.5;
  lines->append("{\"n\":2}");
  lines->sync_if_due();
  EXPECT_EQ(files.syncs, 1);
  files.seconds += 0.5;
  lines->sync_if_due();
  EXPECT_EQ(files.syncs, 2);
  files.seconds += 5.0;
  lines->sync_if_due();  // nothing new to make durable
  EXPECT_EQ(files.syncs, 2);
  lines->append("{\"n\":3}");
  EXPECT_EQ(files.syncs, 3);
  lines->append("{\"n\":4}");
  EXPECT_EQ(files.syncs, 3);
  lines->sync();
  EXPECT_EQ(files.syncs, 4);
}

// The writer over files of the host, its clock set by the test.
struct EventsFileWriting : ::testing::Test {
  EventsFileWriting() : zone("UTC0") { clock.clock = {2026, 3, 7, 10, 0, 0, 0}; }

  events::RecordingStart start_of(const std::string& name) {
    events::RecordingStart start;
    start.settings = {{true, true}, 0.5f, 4, 5.0f, -5.0f, 1.0f, 0.0f, 560, "3.58 MHz"};
    start.data_file_name = name;
    start.data_file_path = dir.path(name);
    start.data_file_bytes_before = dir.read(name).size();
    return start;
  }
  // A scan with the records this recording has ended in the data file.
  events::Scan scan(std::int64_t number, std::int64_t records, bool missed = false) {
    events::Scan s;
    s.number = number;
    s.elapsed = static_cast<float>(number - 1) * 0.5f;
    s.millivolts = {1.0f, 2.0f};
    s.missed = missed;
    s.data_file_records = records;
    return s;
  }
  std::vector<std::string> lines(const std::string& name) const {
    std::vector<std::string> found;
    const std::string text = dir.read(name);
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      found.push_back(text.substr(at, end - at));
    }
    return found;
  }

  LocalZone zone;
  TempDir dir;
  fakes::FakeHost clock;
  platform::PosixFileSystem files;
  outlets::EventsFileWriter writer{
      files, clock, platform::local_utc_offset_minutes, {"chartrec", "1.0.0", "sim", "ch0=sine:1:0.1"}};
};

TEST_F(EventsFileWriting, ARecordingsEventsLineByLine) {
  dir.write("run.dat", "    0.00  1.000  2.000 \r\n    0.50  1.000  2.000 \r\n");
  writer.tell(start_of("run.dat"));
  EXPECT_TRUE(writer.takes_marks());
  writer.tell(scan(1, 1));
  clock.clock.second = 1;
  writer.tell(events::Mark{4, 1, 0.75f});
  writer.tell(scan(2, 2));
  writer.tell(events::AlarmChange{1, events::AlarmKind::below, -250.0f, true, -312.5f, 2, 0.5f});
  clock.clock.second = 9;
  writer.tell(scan(3, 3, true));
  writer.tell(scan(4, 4, true));
  writer.tell(scan(5, 5));
  events::RecordingSettings changed = start_of("run.dat").settings;
  changed.positive_full_scale = 2.5f;
  changed.horizontal_index = 30.0f;
  writer.tell(events::ChartRestart{changed});
  writer.tell(events::RecordingEnd{events::EndCause::exit_key, ""});
  EXPECT_FALSE(writer.takes_marks());

  const std::vector<std::string> expected = {
      R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0.00,"record":2,"format":1,)"
      R"("program":"chartrec","version":"1.0.0","settings":{"channels":[0,1],"plot_interval":0.5,)"
      R"("averaging_count":4,"positive_full_scale_mv":5000.000,"negative_full_scale_mv":-5000.000,)"
      R"("vertical_index_mv":1000.000,"horizontal_index":0},"base_address":560,"clock_class":"3.58 MHz",)"
      R"("board":"sim","sim":"ch0=sine:1:0.1","data_file":"run.dat","data_file_bytes_before":50})",
      R"({"event":"mark","time":"2026-03-07T10:00:01.00+00:00","elapsed":0.75,"record":3,"mark":4,"scan":1})",
      R"({"event":"alarm","time":"2026-03-07T10:00:01.00+00:00","elapsed":0.50,"record":4,"channel":1,)"
      R"("kind":"below","threshold_mv":-250.000,"active":true,"millivolts":-312.500,"scan":2})",
      R"({"event":"missed","time":"2026-03-07T10:00:09.00+00:00","elapsed":1.00,"record":5,"scans":2,)"
      R"("last_record":6,"last_elapsed":1.50})",
      R"({"event":"restart","time":"2026-03-07T10:00:09.00+00:00","elapsed":2.00,"record":7,"settings":)"
      R"({"channels":[0,1],"plot_interval":0.5,"averaging_count":4,"positive_full_scale_mv":2500.000,)"
      R"("negative_full_scale_mv":-5000.000,"vertical_index_mv":1000.000,"horizontal_index":30}})",
      R"({"event":"end","time":"2026-03-07T10:00:09.00+00:00","elapsed":2.00,"record":7,"data_file_bytes":0,)"
      R"("cause":"exit_key"})",
  };
  EXPECT_EQ(lines("run.dat.events"), expected);
}

TEST_F(EventsFileWriting, EachEndCauseIsNamedAndAFaultKeepsItsMessage) {
  struct Case {
    events::EndCause cause;
    const char* fault_message;
    const char* tail;
  };
  const Case cases[] = {
      {events::EndCause::exit_key, "", R"("cause":"exit_key"})"},
      {events::EndCause::user_break, "", R"("cause":"break"})"},
      {events::EndCause::signal, "", R"("cause":"signal"})"},
      {events::EndCause::fault, "Disk \"full\"", R"("cause":"fault","message":"Disk \"full\""})"},
  };
  for (const Case& c : cases) {
    dir.write("run.dat", "");
    dir.write("run.dat.events", "");
    writer.tell(start_of("run.dat"));
    writer.tell(events::RecordingEnd{c.cause, c.fault_message});
    const std::vector<std::string> written = lines("run.dat.events");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[1].ends_with(c.tail)) << written[1];
  }
}

// A run of late scans is one event, cut by any other event and by a minute
// of the recording, so that a recording that never catches up still says so.
TEST_F(EventsFileWriting, LateScansInARunAreOneEvent) {
  dir.write("run.dat", "");
  writer.tell(start_of("run.dat"));
  std::int64_t number = 0;
  auto late = [&](int scans) {
    for (int i = 0; i < scans; ++i, ++number) writer.tell(scan(number + 1, number + 1, true));
  };
  late(3);
  writer.tell(events::Mark{1, number, 1.0f});
  late(2);
  writer.tell(scan(number + 1, number + 1));
  ++number;
  late(130);  // 121 scans of half a second span a minute
  writer.tell(events::RecordingEnd{events::EndCause::user_break, ""});

  std::vector<std::string> summary;
  for (const std::string& line : lines("run.dat.events")) {
    const std::size_t record = line.find("\"record\":");
    const std::size_t scans = line.find("\"scans\":");
    std::string item = line.substr(10, line.find('"', 10) - 10) + " " +
                       line.substr(record + 9, line.find(',', record) - record - 9);
    if (scans != std::string::npos) item += " x" + line.substr(scans + 8, line.find(',', scans) - scans - 8);
    summary.push_back(item);
  }
  EXPECT_EQ(summary, (std::vector<std::string>{"start 0", "missed 1 x3", "mark 3", "missed 4 x2", "missed 7 x121",
                                               "missed 128 x9", "end 136"}));
}

TEST_F(EventsFileWriting, RecordingsAppendToOneFileEachCountingTheDataFilesRecords) {
  dir.write("run.dat", "");
  writer.tell(start_of("run.dat"));
  writer.tell(scan(1, 1));
  writer.tell(events::RecordingEnd{events::EndCause::exit_key, ""});
  dir.write("run.dat", "    0.00  1.000 \r\n    0.10  1.000 \r\n\x1a");
  writer.tell(start_of("run.dat"));
  writer.tell(events::RecordingEnd{events::EndCause::exit_key, ""});
  const std::vector<std::string> written = lines("run.dat.events");
  ASSERT_EQ(written.size(), 4u);
  EXPECT_NE(written[0].find(R"("event":"start",)"), std::string::npos);
  EXPECT_NE(written[2].find(R"("record":2,)"), std::string::npos) << written[2];
  EXPECT_NE(written[2].find(R"("data_file_bytes_before":37})"), std::string::npos) << written[2];
}

TEST_F(EventsFileWriting, NoEventsFileWithoutARegularDataFile) {
  events::RecordingStart without_file = start_of("none");
  without_file.data_file_name.clear();
  without_file.data_file_path.clear();
  events::RecordingStart device = start_of("none");
  device.data_file_name = device.data_file_path = "/dev/null";
  for (const events::RecordingStart& start : {without_file, device}) {
    writer.tell(start);
    EXPECT_FALSE(writer.takes_marks()) << start.data_file_path;
    writer.tell(events::Mark{1, 1, 0.0f});
    writer.tell(events::RecordingEnd{events::EndCause::exit_key, ""});
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path("none.events")));
}

TEST_F(EventsFileWriting, AnEventsFileThatCannotBeOpenedIsAFault) {
  dir.write("run.dat", "");
  std::filesystem::create_directory(dir.path("run.dat.events"));
  try {
    writer.tell(start_of("run.dat"));
    ADD_FAILURE() << "a directory was opened as the events file";
  } catch (const console::Fault& fault) {
    EXPECT_EQ(fault.message(), console::fault_message::path_file_access_error);
  }
}

// The host's files, the data file's reads counted on the test's own thread
// and held on any other thread until the test lets them go.
class WatchedDataFile : public console::FileSystem {
 public:
  explicit WatchedDataFile(std::string data_file) : data_file_(std::move(data_file)) {}

  std::unique_ptr<console::HostFile> open_for_update(const std::string& path) override {
    std::unique_ptr<console::HostFile> file = files_.open_for_update(path);
    if (path != data_file_) return file;
    return std::make_unique<Watched>(std::move(file), *this);
  }
  bool is_regular_file(const std::string& path) override { return files_.is_regular_file(path); }
  double monotonic_seconds() override { return files_.monotonic_seconds(); }

  void let_go() {
    const std::lock_guard lock(mutex_);
    let_go_ = true;
    changed_.notify_all();
  }

  std::uint64_t bytes_read_by_the_test = 0;

 private:
  class Watched : public console::HostFile {
   public:
    Watched(std::unique_ptr<console::HostFile> file, WatchedDataFile& owner) : file_(std::move(file)), owner_(owner) {}
    std::uint64_t size() override { return file_->size(); }
    std::size_t read_at(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
      if (std::this_thread::get_id() == owner_.test_thread_) {
        owner_.bytes_read_by_the_test += size;
      } else {
        std::unique_lock lock(owner_.mutex_);
        owner_.changed_.wait(lock, [this] { return owner_.let_go_; });
      }
      return file_->read_at(offset, data, size);
    }
    std::size_t write(const std::uint8_t* data, std::size_t size) override { return file_->write(data, size); }
    void seek(std::uint64_t offset) override { file_->seek(offset); }
    void truncate(std::uint64_t size) override { file_->truncate(size); }
    void sync() override { file_->sync(); }

   private:
    std::unique_ptr<console::HostFile> file_;
    WatchedDataFile& owner_;
  };

  platform::PosixFileSystem files_;
  std::string data_file_;
  std::thread::id test_thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  bool let_go_ = false;
};

// A recording appended to a long data file starts at once: the records
// before it are counted beside the program, which goes on recording, and
// its lines, held until the count is known, carry the data file's records.
TEST_F(EventsFileWriting, AStartAfterALongDataFileReadsOnlyItsEnd) {
  const std::string record = "    5.00  1.000  2.000 \r\n";
  constexpr std::int64_t records_before = 200000;
  std::string data;
  data.reserve(record.size() * records_before);
  for (std::int64_t i = 0; i < records_before; ++i) data += record;
  dir.write("run.dat", data);
  // The recording before ended without its end event, its last line a mark
  // at 9:59:00 before its records.
  dir.write("run.dat.events",
            R"({"event":"mark","time":"2026-03-07T09:59:00.00+00:00","elapsed":0.00,"record":0,"mark":1,"scan":0})"
            "\n");
  WatchedDataFile watched(dir.path("run.dat"));
  outlets::EventsFileWriter long_file_writer{
      watched, clock, platform::local_utc_offset_minutes, {"chartrec", "1.0.0", "sim", ""}};
  // Lets the count go before the writer waits for it, whatever fails.
  struct LetGo {
    WatchedDataFile& files;
    ~LetGo() { files.let_go(); }
  } let_go{watched};

  long_file_writer.tell(start_of("run.dat"));
  long_file_writer.tell(scan(1, 1));
  long_file_writer.tell(events::Mark{2, 1, 0.0f});
  EXPECT_LT(watched.bytes_read_by_the_test, 2 * outlets::EarlierRecords::counted_at_once);
  EXPECT_EQ(lines("run.dat.events").size(), 1u) << "lines written before the count is known";
  watched.let_go();
  long_file_writer.tell(events::RecordingEnd{events::EndCause::exit_key, ""});

  const std::vector<std::string> written = lines("run.dat.events");
  ASSERT_EQ(written.size(), 4u);
  EXPECT_NE(written[1].find(R"("record":200000,)"), std::string::npos) << written[1];
  // Last seen 5 s after its start, 55 s before this one.
  EXPECT_NE(written[1].find(R"("previous_end":"unclean","gap":55.00)"), std::string::npos) << written[1];
  EXPECT_NE(written[2].find(R"("event":"mark","time":"2026-03-07T10:00:00.00+00:00","elapsed":0.00,"record":200001,)"),
            std::string::npos)
      << written[2];
  EXPECT_NE(written[3].find(R"("record":200001,"data_file_bytes":0,"cause":"exit_key")"), std::string::npos)
      << written[3];
}

}  // namespace

namespace {

// A data file of so many records, with the events file's last line given.
struct LongDataFile {
  static constexpr std::int64_t records = 200000;
  std::string data;

  LongDataFile(const TempDir& dir, const std::string& last_events_line) {
    const std::string record = "    5.00  1.000  2.000 \r\n";
    data.reserve(record.size() * records);
    for (std::int64_t i = 0; i < records; ++i) data += record;
    dir.write("run.dat", data);
    dir.write("run.dat.events", last_events_line + "\n");
  }
};

std::string end_line(std::int64_t record, std::optional<std::size_t> data_file_bytes) {
  std::string line = R"({"event":"end","time":"2026-03-07T09:59:00.00+00:00","elapsed":5.00,"record":)" +
                     std::to_string(record);
  if (data_file_bytes) line += R"(,"data_file_bytes":)" + std::to_string(*data_file_bytes);
  return line + R"(,"cause":"exit_key"})";
}

}  // namespace

// The records before a recording are told by the events file's last line
// only when it is an end that gives the data file's size as it stands.
TEST(EarlierRecords, ToldByTheLastEndWhenTheSizeStands) {
  const std::string mark = R"({"event":"mark","time":"2026-03-07T09:59:00.00+00:00","elapsed":5.00,"record":40,)"
                           R"("mark":1,"scan":40,"data_file_bytes":840})";
  struct Case {
    std::string last_line;
    std::optional<std::int64_t> told;
  };
  const Case cases[] = {
      {end_line(40, 840), 40},
      {end_line(40, 839), std::nullopt},  // written to since, or cut
      {end_line(40, std::nullopt), std::nullopt},  // an end that gives no size
      {mark, std::nullopt},                        // an unclean end
      {end_line(40, 840).substr(0, 30), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(outlets::records_told_by_end(c.last_line, 840), c.told) << c.last_line;
}

// A recording's end gives the data file's size, and the next recording on
// the file as it stands takes its records from that end at once: the data
// file is not read beside the program, and no line is held.
TEST_F(EventsFileWriting, AStartAfterACleanEndTakesItsCountFromThatEnd) {
  const LongDataFile file(dir, end_line(LongDataFile::records, LongDataFile::records * 25));
  WatchedDataFile watched(dir.path("run.dat"));
  outlets::EventsFileWriter told_writer{watched, clock, platform::local_utc_offset_minutes, {"chartrec", "1.0.0", "sim", ""}};
  struct LetGo {
    WatchedDataFile& files;
    ~LetGo() { files.let_go(); }
  } let_go{watched};

  told_writer.tell(start_of("run.dat"));
  std::vector<std::string> written = lines("run.dat.events");
  ASSERT_EQ(written.size(), 2u) << "the start line held";
  EXPECT_NE(written[1].find(R"("record":200000,)"), std::string::npos) << written[1];
  EXPECT_EQ(written[1].find("previous_end"), std::string::npos) << written[1];

  events::Scan one = scan(1, 1);
  one.data_file_bytes = file.data.size() + 25;
  told_writer.tell(one);
  told_writer.tell(events::RecordingEnd{events::EndCause::exit_key, ""});
  written = lines("run.dat.events");
  ASSERT_EQ(written.size(), 3u);
  EXPECT_NE(written[2].find(R"("record":200001,"data_file_bytes":5000025,)"), std::string::npos) << written[2];
  EXPECT_EQ(outlets::records_told_by_end(written[2], 5000025), 200001);
}

// The end waits for a count still running until it comes or a termination
// signal does: the lines then carry the count, or are given up whole,
// never written with a count that is not the data file's.
TEST_F(EventsFileWriting, TheEndsWaitForTheCountEndsOnATerminationSignal) {
  for (const bool signalled : {true, false}) {
    SCOPED_TRACE(signalled ? "a signal during the wait" : "the count during the wait");
    const std::string before = end_line(7, 7);  // another size: counted
    const LongDataFile file(dir, before);
    WatchedDataFile watched(dir.path("run.dat"));
    std::mutex mutex;
    std::condition_variable woken;
    bool wake_given = false;
    bool signal_came = false;
    int waits = 0;
    outlets::EndWatch watch{
        // The count is held until the wait has ended on the signal; it is
        // let go then, so that the writer's thread can stop.
        .end_requested =
            [&] {
              if (signal_came) watched.let_go();
              return signal_came;
            },
        .wait_for_wake =
            [&] {
              ++waits;
              if (signalled) {
                signal_came = true;
                return;
              }
              watched.let_go();
              std::unique_lock lock(mutex);
              woken.wait_for(lock, std::chrono::seconds(10), [&] { return wake_given; });
            },
        .wake =
            [&] {
              const std::lock_guard lock(mutex);
              wake_given = true;
              woken.notify_all();
            },
    };
    struct LetGo {
      WatchedDataFile& files;
      ~LetGo() { files.let_go(); }
    } let_go{watched};
    {
      outlets::EventsFileWriter waiting_writer{
          watched, clock, platform::local_utc_offset_minutes, {"chartrec", "1.0.0", "sim", ""}, watch};
      waiting_writer.tell(start_of("run.dat"));
      waiting_writer.tell(scan(1, 1));
      EXPECT_EQ(lines("run.dat.events").size(), 1u) << "lines written before the count is known";
      waiting_writer.tell(events::RecordingEnd{events::EndCause::signal, ""});
    }
    EXPECT_EQ(waits, 1);
    const std::vector<std::string> written = lines("run.dat.events");
    if (signalled) {
      EXPECT_EQ(written, std::vector<std::string>{before});
    } else {
      ASSERT_EQ(written.size(), 3u);
      EXPECT_NE(written[1].find(R"("record":200000,)"), std::string::npos) << written[1];
      EXPECT_NE(written[2].find(R"("record":200001,)"), std::string::npos) << written[2];
    }
  }
}
