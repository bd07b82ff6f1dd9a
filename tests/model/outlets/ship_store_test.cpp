#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "event_lines/line_text.h"
#include "outlets/ship/checkpoint.h"
#include "outlets/ship/file_shipper.h"
#include "outlets/ship/lag_count.h"
#include "outlets/ship/shipper.h"
#include "platform/files/record_files.h"
#include "tests/store_stub.h"
#include "tests/temp_dir.h"

namespace outlets::ship {
namespace {

constexpr std::int64_t start_ms = 1772874000000;  // 2026-03-07T09:00:00Z

// A recording's data file and events file, written as the recorder writes
// them: records of both channels every tenth of a second, reading
// 1000 + the record's number (counted across the file) millivolts on
// channel 0. Further recordings may follow in the same files.
class Recording {
 public:
  explicit Recording(std::string start_time = "2026-03-07T10:00:00.00+01:00",
                     const quantities::ChannelMeanings& meanings = {}) {
    start_next(std::move(start_time), meanings);
  }
  // A recording that follows the last one; its start line, which its
  // recorder may write late or never, is returned to be written when the
  // test says.
  std::string follow(std::string start_time, const quantities::ChannelMeanings& meanings = {}) {
    first_ = records_;
    start_time_ = std::move(start_time);
    event_lines::Start start;
    start.at = {start_time_, 0.0, records_};
    start.settings.channel_on = {true, true};
    start.settings.meanings = meanings;
    start.data_file = "x.dat";
    start.data_file_bytes_before = data_bytes();
    return event_lines::line_text(start) + "\n";
  }
  void start_next(std::string start_time, const quantities::ChannelMeanings& meanings = {}) {
    append(events_path(), follow(std::move(start_time), meanings));
  }
  void end() {
    event_lines::Ended ended{moment(), events::EndCause::exit_key, "", data_bytes()};
    append(events_path(), event_lines::line_text(ended) + "\n");
  }
  void change_meaning(int channel, const quantities::ChannelMeaning& meaning) {
    const event_lines::MeaningChanged change{moment(), channel, records_ + 1, meaning};
    append(events_path(), event_lines::line_text(change) + "\n");
  }
  void add_events_line(const std::string& line) { append(events_path(), line); }
  std::uint64_t data_bytes() const {
    return std::filesystem::exists(path()) ? std::filesystem::file_size(path()) : 0;
  }
  std::string path() const { return dir_.path("x.dat"); }
  std::string events_path() const { return dir_.path("x.dat.events"); }

  void add_records(int count) {
    std::string text;
    for (int i = 0; i < count; ++i, ++records_) {
      char line[64];
      std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", (records_ - first_) / 10.0, 1000.0 + records_,
                    -records_ / 8.0);
      text += line;
    }
    append(path(), text);
  }
  void add_mark(int mark) {
    event_lines::MarkPlaced placed;
    placed.at = moment();
    placed.mark = mark;
    placed.scan = records_;
    append(events_path(), event_lines::line_text(placed) + "\n");
  }
  // The store's lines of the record, as the shipper must send them.
  static std::string record_lines(int record, std::int64_t recording_ms = start_ms, int first = 0) {
    char lines[256];
    const long long ms = recording_ms + (record - first) * 100;
    std::snprintf(lines, sizeof lines,
                  "chartrec,host=rig,file=x.dat,channel=0 reading_mv=%d %lld\n"
                  "chartrec,host=rig,file=x.dat,channel=1 reading_mv=%g %lld\n",
                  1000 + record, ms, -record / 8.0, ms);
    return lines;
  }
  static std::string records_lines(int from, int to, std::int64_t recording_ms = start_ms, int first = 0) {
    std::string text;
    for (int record = from; record < to; ++record) text += record_lines(record, recording_ms, first);
    return text;
  }
  // The scan the recorder tells once its newest record is written.
  events::Scan newest_scan() const {
    events::Scan scan;
    scan.number = records_;
    scan.elapsed = static_cast<float>((records_ - 1) / 10.0);
    scan.data_file_bytes = std::filesystem::file_size(path());
    scan.data_file_records = records_;
    return scan;
  }
  const TempDir& dir() const { return dir_; }

 private:
  static void append(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
  }
  event_lines::Moment moment() const { return {start_time_, (records_ - first_) / 10.0, records_}; }
  TempDir dir_;
  std::string start_time_;
  int records_ = 0;
  int first_ = 0;  // the current recording's first record
};

struct Logged {
  std::vector<std::string> lines;
  ShipLog log() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

int acknowledge(const std::string&) { return 204; }

class FileShipping : public ::testing::Test {
 protected:
  std::unique_ptr<FileShipper> shipper() {
    return std::make_unique<FileShipper>(files, recording.path(), SeriesTags{"rig", "x.dat"}, logged.log());
  }
  // Posts batches until everything is shipped, the store fails a post or a
  // batch moves nothing.
  static StoreAnswer ship_all(FileShipper& shipper, StoreClient& client, std::size_t max_lines) {
    StoreAnswer answer;
    Checkpoint before;
    do {
      before = shipper.position();
      answer = shipper.post_next(client, max_lines);
    } while (answer.kind == StoreAnswer::Kind::acknowledged && shipper.behind() &&
             (shipper.position().data_offset != before.data_offset ||
              shipper.position().events_offset != before.events_offset));
    return answer;
  }
  Recording recording;
  platform::RecordFiles files;
  Logged logged;
};

TEST_F(FileShipping, ShipsEveryRecordInOrderInBatchesAndKeepsItsPlace) {
  recording.add_records(12);
  recording.add_mark(4);
  recording.add_records(13);
  StoreStub store(acknowledge);
  StoreClient client(store.url());
  auto shipping = shipper();
  EXPECT_EQ(shipping->lag_records(), 25);
  EXPECT_DOUBLE_EQ(shipping->seconds_behind(), 2.4);
  EXPECT_EQ(ship_all(*shipping, client, 10).kind, StoreAnswer::Kind::acknowledged);
  shipping->keep_position(true);

  const std::string mark = "chartrec_mark,host=rig,file=x.dat mark=4i,scan=12i 1772874001200\n";
  EXPECT_EQ(store.taken(), mark + Recording::records_lines(0, 25));
  for (const std::string& body : store.bodies()) EXPECT_LE(std::count(body.begin(), body.end(), '\n'), 10);
  EXPECT_EQ(shipping->lag_records(), 0);
  EXPECT_EQ(shipping->records_shipped(), 25);
  const auto kept = load_checkpoint(checkpoint_path(recording.path()));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->data_offset, std::filesystem::file_size(recording.path()));
  EXPECT_EQ(kept->events_offset, std::filesystem::file_size(recording.events_path()));

  // Started again, it goes on from its checkpoint with what came since.
  recording.add_records(3);
  shipping = shipper();
  EXPECT_EQ(shipping->lag_records(), 3);
  EXPECT_EQ(ship_all(*shipping, client, 10).kind, StoreAnswer::Kind::acknowledged);
  EXPECT_EQ(store.taken(), mark + Recording::records_lines(0, 28));
  EXPECT_TRUE(logged.lines.empty());
}

TEST_F(FileShipping, AFileCutShortOrReplacedIsShippedFromItsStart) {
  struct Case {
    const char* what;
    bool same_start;   // the events file's start as before
    int records_then;  // records of the file found at the name
  };
  const Case cases[] = {
      {"another recording's file, longer than the position", false, 30},
      {"the same records under another start", false, 20},
      {"cut short", true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recording first;
    first.add_records(20);
    StoreStub store(acknowledge);
    StoreClient client(store.url());
    {
      FileShipper shipped(files, first.path(), {"rig", "x.dat"}, logged.log());
      shipped.post_next(client, 100);
      shipped.keep_position(true);
    }
    // Another file at the name: the checkpoint beside it is the old one's.
    Recording second(c.same_start ? "2026-03-07T10:00:00.00+01:00" : "2026-03-08T10:00:00.00+01:00");
    second.add_records(c.records_then);
    std::filesystem::copy_file(second.path(), first.path(), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(second.events_path(), first.events_path(),
                               std::filesystem::copy_options::overwrite_existing);
    logged.lines.clear();
    FileShipper again(files, first.path(), {"rig", "x.dat"}, logged.log());
    EXPECT_EQ(again.lag_records(), c.records_then);
    ASSERT_EQ(logged.lines.size(), 1u);
    EXPECT_NE(logged.lines[0].find("shipping it from its start"), std::string::npos) << logged.lines[0];
  }
}

TEST_F(FileShipping, AScaledChannelShipsItsUnitAndScaledValueBesideAPlainOne) {
  quantities::ChannelMeanings meanings;
  meanings[1].scaling = quantities::Scaling{"bar", 8.0, 1.0};
  Recording scaled("2026-03-07T10:00:00.00+01:00", meanings);
  scaled.add_records(2);
  StoreStub store(acknowledge);
  StoreClient client(store.url());
  FileShipper shipping(files, scaled.path(), {"rig", "x.dat"}, logged.log());
  ship_all(shipping, client, 100);
  EXPECT_EQ(store.taken(),
            "chartrec,host=rig,file=x.dat,channel=0 reading_mv=1000 1772874000000\n"
            "chartrec,host=rig,file=x.dat,channel=1,quantity=voltage,unit=bar reading_mv=0,scaled=1 1772874000000\n"
            "chartrec,host=rig,file=x.dat,channel=0 reading_mv=1001 1772874000100\n"
            "chartrec,host=rig,file=x.dat,channel=1,quantity=voltage,unit=bar reading_mv=-0.125,scaled=0.999 "
            "1772874000100\n");
}

TEST_F(FileShipping, AFileReplacedWhileShippedStartsOver) {
  recording.add_records(10);
  StoreStub store(acknowledge);
  StoreClient client(store.url());
  auto shipping = shipper();
  ship_all(*shipping, client, 100);
  Recording other("2026-03-08T10:00:00.00+01:00");
  other.add_records(4);
  std::filesystem::rename(other.path(), recording.path());
  std::filesystem::rename(other.events_path(), recording.events_path());
  shipping->look();
  EXPECT_EQ(shipping->lag_records(), 4);
  ship_all(*shipping, client, 100);
  EXPECT_NE(store.taken().find("reading_mv=1003 1772960400300\n"), std::string::npos) << store.taken();
}

// What the store answers, and what becomes of the lines.
TEST_F(FileShipping, StoreFailuresKeepTheQueueAndABadLineIsPassedOverAndNamed) {
  struct Case {
    const char* what;
    int answer;  // to the first post of the records
    StoreAnswer::Kind kind;
  };
  const Case cases[] = {
      {"a server error", 500, StoreAnswer::Kind::unavailable},
      {"too many requests", 429, StoreAnswer::Kind::unavailable},
      {"no answer at all", StoreStub::close_silently, StoreAnswer::Kind::unavailable},
      {"not the store's address", 404, StoreAnswer::Kind::refused},
  };
  recording.add_records(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreStub store([&c](const std::string&) { return c.answer; });
    StoreClient client(store.url());
    auto shipping = shipper();
    const StoreAnswer answer = shipping->post_next(client, 100);
    EXPECT_EQ(answer.kind, c.kind);
    EXPECT_EQ(answer.status, c.answer);
    EXPECT_EQ(shipping->position().data_offset, 0u);
    EXPECT_EQ(shipping->lag_records(), 6);
    // Once the store takes them, every record goes, once, in order.
    store.answer_with(acknowledge);
    EXPECT_EQ(ship_all(*shipping, client, 100).kind, StoreAnswer::Kind::acknowledged);
    EXPECT_EQ(store.taken(), Recording::records_lines(0, 6));
  }
  {
    SCOPED_TRACE("a line the store refuses as bad");
    const std::string bad = Recording::record_lines(4);
    StoreStub store([&bad](const std::string& body) { return body.find(bad) == std::string::npos ? 204 : 400; });
    StoreClient client(store.url());
    auto shipping = shipper();
    EXPECT_EQ(ship_all(*shipping, client, 100).kind, StoreAnswer::Kind::acknowledged);
    EXPECT_EQ(store.taken(), Recording::records_lines(0, 4) + Recording::records_lines(5, 6));
    EXPECT_EQ(shipping->skipped_lines(), 1);
    EXPECT_EQ(shipping->lag_records(), 0);
    ASSERT_EQ(logged.lines.size(), 1u);
    EXPECT_NE(logged.lines[0].find("HTTP 400"), std::string::npos) << logged.lines[0];
    EXPECT_NE(logged.lines[0].find(bad.substr(0, bad.find('\n'))), std::string::npos) << logged.lines[0];
  }
}

TEST_F(FileShipping, ALongLineThatIsNoRecordDoesNotHoldTheQueue) {
  recording.add_records(3);
  std::ofstream(recording.path(), std::ios::binary | std::ios::app) << std::string(20'000, 'x') << "\r\n";
  recording.add_records(3);
  StoreStub store(acknowledge);
  StoreClient client(store.url());
  auto shipping = shipper();
  EXPECT_EQ(shipping->lag_records(), 7);
  EXPECT_EQ(ship_all(*shipping, client, 4).kind, StoreAnswer::Kind::acknowledged);
  EXPECT_EQ(store.taken(), Recording::records_lines(0, 6));
  EXPECT_EQ(shipping->lag_records(), 0);
}

// While the store's refusal is narrowed down to one line, a failure of the
// store leaves every line not yet taken in the queue, the marks as well.
TEST_F(FileShipping, AFailureWhileABadLineIsSoughtKeepsTheRestQueued) {
  for (int mark = 1; mark <= 3; ++mark) recording.add_mark(mark);
  recording.add_records(1);
  const std::string third_mark = "chartrec_mark,host=rig,file=x.dat mark=3i,scan=0i 1772874000000\n";
  const std::string bad = Recording::record_lines(0);
  bool failed = false;
  StoreStub store([&](const std::string& body) {
    if (body.find(bad) != std::string::npos) return 400;
    if (body == third_mark && !std::exchange(failed, true)) return 503;
    return 204;
  });
  StoreClient client(store.url());
  auto shipping = shipper();
  EXPECT_EQ(shipping->post_next(client, 100).kind, StoreAnswer::Kind::unavailable);
  EXPECT_EQ(ship_all(*shipping, client, 100).kind, StoreAnswer::Kind::acknowledged);
  EXPECT_NE(store.taken().find(third_mark), std::string::npos) << store.taken();
  EXPECT_EQ(shipping->skipped_lines(), 1);
}

constexpr std::int64_t hour_later_ms = start_ms + 3'600'000;
constexpr std::int64_t two_hours_later_ms = start_ms + 7'200'000;

// A second recording whose start line was never written (its recorder
// stopped while it counted the records before it): its records are passed
// over, never shipped under the first recording's times, and told once.
TEST_F(FileShipping, RecordsNoStartCoversArePassedOverAndTold) {
  struct Case {
    const char* what;
    bool later_recording;  // a third recording, with its start, follows
    bool settled;          // the file is written no more (a backfill)
  };
  const Case cases[] = {
      {"a backfill of a file that ends with them", false, true},
      {"a later recording's start bounds them", true, false},
      {"a backfill with a later recording", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recording file;
    file.add_records(5);
    file.end();
    const std::uint64_t orphans_from = file.data_bytes();
    file.follow("2026-03-07T11:00:00.00+01:00");  // its line never written
    file.add_records(4);
    const std::uint64_t orphans_to = file.data_bytes();
    if (c.later_recording) {
      file.start_next("2026-03-07T12:00:00.00+01:00");
      file.add_records(2);
    }
    StoreStub store(acknowledge);
    StoreClient client(store.url());
    Logged log;
    FileShipper shipping(files, file.path(), {"rig", "x.dat"}, log.log());
    if (c.settled) shipping.settle();
    EXPECT_EQ(ship_all(shipping, client, 3).kind, StoreAnswer::Kind::acknowledged);
    EXPECT_EQ(store.taken(), Recording::records_lines(0, 5) +
                                 (c.later_recording ? Recording::records_lines(9, 11, two_hours_later_ms, 9) : ""));
    EXPECT_EQ(shipping.skipped_lines(), 4);
    EXPECT_EQ(shipping.lag_records(), 0);
    EXPECT_FALSE(shipping.behind());
    EXPECT_EQ(shipping.position().data_offset, file.data_bytes());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("4 records at bytes " + std::to_string(orphans_from) + " to " +
                                std::to_string(orphans_to)),
              std::string::npos)
        << log.lines[0];
  }
}

// Lines that send nothing still fill a batch, so that a long run of
// records passed over (a month's file whose start is missing) goes a batch
// at a time, in bounded memory.
TEST_F(FileShipping, ARunOfRecordsPassedOverGoesABatchAtATime) {
  recording.add_records(1);
  recording.end();
  recording.follow("2026-03-07T11:00:00.00+01:00");
  recording.add_records(10);
  StoreStub store(acknowledge);
  StoreClient client(store.url());
  auto shipping = shipper();
  shipping->settle();
  std::vector<std::int64_t> lags;
  while (shipping->behind() && lags.size() < 10) {
    EXPECT_EQ(shipping->post_next(client, 4).kind, StoreAnswer::Kind::acknowledged);
    lags.push_back(shipping->lag_records());
  }
  EXPECT_EQ(lags, (std::vector<std::int64_t>{7, 3, 0}));
  EXPECT_EQ(store.taken(), Recording::records_lines(0, 1));
}

// While the file is written, records past the last recording's end (or from
// the start of the recording this recorder writes) wait for their start
// line: not shipped, counted in the lag, the position before them.
TEST_F(FileShipping, RecordsWaitForAStartLineWrittenLate) {
  struct Case {
    const char* what;
    bool first_ended;    // the first recording wrote its end
    bool expect_start;   // the shipper knows where its own recording began
    bool start_comes;    // else the recorder ends without it
  };
  const Case cases[] = {
      {"after an end, the start comes", true, false, true},
      {"after an end, the recorder stops before the start", true, false, false},
      {"after a crash (no end), the recorder's own start comes", false, true, true},
      {"after a crash, the recorder's own start never comes", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recording file;
    file.add_records(5);
    if (c.first_ended) file.end();
    const std::uint64_t second_from = file.data_bytes();
    const std::string late_start = file.follow("2026-03-07T11:00:00.00+01:00");
    file.add_records(4);
    StoreStub store(acknowledge);
    StoreClient client(store.url());
    Logged log;
    FileShipper shipping(files, file.path(), {"rig", "x.dat"}, log.log());
    if (c.expect_start) shipping.expect_start(second_from);
    EXPECT_EQ(ship_all(shipping, client, 100).kind, StoreAnswer::Kind::acknowledged);
    EXPECT_EQ(store.taken(), Recording::records_lines(0, 5));
    EXPECT_FALSE(shipping.behind());
    EXPECT_EQ(shipping.lag_records(), 4);
    EXPECT_EQ(shipping.position().data_offset, second_from);
    if (c.start_comes) {
      file.add_events_line(late_start);
    } else {
      shipping.settle();
    }
    shipping.look();
    EXPECT_EQ(ship_all(shipping, client, 100).kind, StoreAnswer::Kind::acknowledged);
    EXPECT_EQ(store.taken(),
              Recording::records_lines(0, 5) + (c.start_comes ? Recording::records_lines(5, 9, hour_later_ms, 5) : ""));
    EXPECT_EQ(shipping.skipped_lines(), c.start_comes ? 0 : 4);
    EXPECT_EQ(shipping.lag_records(), 0);
    EXPECT_EQ(log.lines.size(), c.start_comes ? 0u : 1u);
  }
}

// A record cut short by a crash runs into the next recording's first one:
// that line begun before the recording is not held for its start, so
// that nothing waits for what can never come.
TEST_F(FileShipping, ALineBegunBeforeTheAwaitedRecordingIsNotHeld) {
  recording.add_records(3);
  std::ofstream(recording.path(), std::ios::binary | std::ios::app) << "    0.30  10";
  const std::uint64_t second_from = recording.data_bytes();
  recording.follow("2026-03-07T11:00:00.00+01:00");
  recording.add_records(2);
  StoreStub store(acknowledge);
  StoreClient client(store.url());
  auto shipping = shipper();
  shipping->expect_start(second_from);
  EXPECT_EQ(ship_all(*shipping, client, 100).kind, StoreAnswer::Kind::acknowledged);
  EXPECT_FALSE(shipping->behind());
  EXPECT_GT(shipping->position().data_offset, second_from);
  EXPECT_EQ(shipping->lag_records(), 1);
}

// A channel that measures something else from a record on (a meter's
// rotary switch) ships that record and those after it with the new
// meaning, also when shipping resumes from a checkpoint after the change.
TEST_F(FileShipping, EachRecordShipsWithTheMeaningItWasRecordedWith) {
  recording.add_records(3);
  recording.change_meaning(0, {quantities::Quantity::resistance, "ohm"});
  recording.add_records(3);
  StoreStub store(acknowledge);
  StoreClient client(store.url());
  const auto ohm_lines = [](int from, int to) {
    std::string text;
    for (int record = from; record < to; ++record) {
      std::string lines = Recording::record_lines(record);
      lines.replace(lines.find(",channel=0 reading_mv="), 22, ",channel=0,quantity=resistance,unit=ohm reading_ohm=");
      text += lines;
    }
    return text;
  };
  const std::string expected = Recording::records_lines(0, 3) + ohm_lines(3, 6);
  {
    auto shipping = shipper();
    EXPECT_EQ(ship_all(*shipping, client, 4).kind, StoreAnswer::Kind::acknowledged);
    EXPECT_EQ(store.taken(), expected);
  }
  // Shipped again from a checkpoint after the change: the records' line
  // numbers are counted from their recording's start.
  const std::uint64_t after_four = 4 * (std::filesystem::file_size(recording.path()) / 6);
  Checkpoint after_change;
  after_change.data_offset = after_four;
  after_change.events_offset = std::filesystem::file_size(recording.events_path());
  auto data = files.open_data_file(recording.path());
  data->data().look();
  std::ifstream events(recording.events_path());
  std::string first_line;
  std::getline(events, first_line);
  after_change.identity = identity_at(data->data(), after_four, first_line);
  keep_checkpoint(checkpoint_path(recording.path()), after_change);
  StoreStub again(acknowledge);
  StoreClient again_client(again.url());
  auto resumed = shipper();
  EXPECT_EQ(resumed->lag_records(), 2);
  EXPECT_EQ(ship_all(*resumed, again_client, 100).kind, StoreAnswer::Kind::acknowledged);
  EXPECT_EQ(again.taken(), ohm_lines(4, 6));
}

ShipSettings quick_settings(const std::string& url) {
  ShipSettings settings;
  settings.url = url;
  settings.host = "rig";
  settings.batch_lines = 40;
  settings.batch_wait = std::chrono::milliseconds(50);
  settings.first_retry = std::chrono::milliseconds(20);
  settings.longest_retry = std::chrono::milliseconds(80);
  return settings;
}

TEST_F(FileShipping, TheThreadShipsWhatTheRecordingTellsAndDrainsAtTheEnd) {
  int failures_left = 3;
  StoreStub store([&failures_left](const std::string&) { return failures_left-- > 0 ? 503 : 204; });
  Logged shipper_log;
  {
    Shipper shipper(quick_settings(store.url()), files, shipper_log.log());
    // The recorder has opened its data file when it tells the start.
    recording.add_records(3);
    events::RecordingStart start;
    start.data_file_path = recording.path();
    shipper.tell(start);
    for (int i = 1; i < 50; ++i) {
      recording.add_records(3);
      shipper.tell(events::Scan{});
    }
    shipper.finish();
    const ShipStatus status = shipper.status();
    EXPECT_EQ(status.lag_records, 0);
    EXPECT_EQ(status.records_shipped, 150);
    EXPECT_EQ(status.errors, 3);
    EXPECT_TRUE(status.last_success);
  }
  EXPECT_EQ(store.taken(), Recording::records_lines(0, 150));
  for (const std::string& body : store.bodies()) EXPECT_LE(std::count(body.begin(), body.end(), '\n'), 40);
  // The outage is told once when it begins and once when it is over.
  ASSERT_EQ(shipper_log.lines.size(), 2u);
  EXPECT_NE(shipper_log.lines[0].find("HTTP 503"), std::string::npos) << shipper_log.lines[0];
  EXPECT_EQ(load_checkpoint(checkpoint_path(recording.path()))->data_offset,
            std::filesystem::file_size(recording.path()));
}

// The recorder's own recording follows one that crashed; its start line is
// given up at the end: its records wait while it records, and are passed
// over once it has ended, never shipped under the crashed one's times.
TEST_F(FileShipping, TheThreadHoldsItsRecordingsRecordsForItsStartAndPassesThemOverAtTheEnd) {
  recording.add_records(5);
  events::RecordingStart start;
  start.data_file_path = recording.path();
  start.data_file_bytes_before = recording.data_bytes();
  recording.follow("2026-03-07T11:00:00.00+01:00");
  StoreStub store(acknowledge);
  Logged shipper_log;
  {
    Shipper shipper(quick_settings(store.url()), files, shipper_log.log());
    shipper.tell(start);
    for (int i = 0; i < 4; ++i) {
      recording.add_records(1);
      shipper.tell(recording.newest_scan());
    }
    shipper.finish();
    const ShipStatus status = shipper.status();
    EXPECT_EQ(status.records_shipped, 5);
    EXPECT_EQ(status.skipped_lines, 4);
    EXPECT_EQ(status.lag_records, 0);
  }
  EXPECT_EQ(store.taken(), Recording::records_lines(0, 5));
  ASSERT_EQ(shipper_log.lines.size(), 1u);
  EXPECT_NE(shipper_log.lines[0].find("4 records at bytes"), std::string::npos) << shipper_log.lines[0];
}

TEST_F(FileShipping, AStoreThatNeverAnswersDoesNotHoldTheEnd) {
  recording.add_records(5);
  StoreStub store([](const std::string&) { return StoreStub::hold; });
  ShipSettings settings = quick_settings(store.url());
  settings.end_grace = std::chrono::milliseconds(200);
  Logged shipper_log;
  Shipper shipper(settings, files, shipper_log.log());
  shipper.ship(recording.path());
  shipper.finish();
  EXPECT_EQ(shipper.status().lag_records, 5);
  EXPECT_FALSE(std::filesystem::exists(checkpoint_path(recording.path())) &&
               load_checkpoint(checkpoint_path(recording.path()))->data_offset > 0);
}

TEST_F(FileShipping, TheLagCountsTheScansToldWhileTheStoreIsDown) {
  StoreStub store([](const std::string&) { return 503; });
  ShipSettings settings = quick_settings(store.url());
  // No second try, and so no second look at the file, while the test runs.
  settings.first_retry = std::chrono::minutes(10);
  std::promise<void> failed;
  bool told = false;
  Shipper shipper(settings, files, [&](const std::string&) {
    if (!std::exchange(told, true)) failed.set_value();
  });
  recording.add_records(6);
  events::RecordingStart start;
  start.data_file_path = recording.path();
  shipper.tell(start);
  shipper.tell(recording.newest_scan());
  ASSERT_EQ(failed.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(shipper.status().lag_records, 6);
  for (int i = 0; i < 20; ++i) {
    recording.add_records(1);
    shipper.tell(recording.newest_scan());
  }
  const ShipStatus status = shipper.status();
  EXPECT_EQ(status.lag_records, 26);
  EXPECT_NEAR(status.seconds_behind, 2.5, 0.01);
}

// The figures of a look and of the scans told around it, in the orders the
// recorder's loop and the shipper's thread can meet.
TEST(LagCounting, CountsEveryWrittenRecordOnce) {
  constexpr std::uint64_t record_bytes = 10;
  struct Case {
    const char* what;
    int told_before_look;  // scans told (records 1..n) before the look
    int looked_records;    // records the look counted
    int told_after_look;   // scans told after it
    std::int64_t lag;      // nothing acknowledged
  };
  const Case cases[] = {
      {"the look sees every told record", 5, 5, 0, 5},
      {"scans told since the look", 5, 5, 4, 9},
      {"the look sees records not yet told", 3, 5, 2, 5},
      {"records told after the look saw them, then more", 3, 5, 4, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LagCount lag;
    lag.looked({0, 0, 0, 0.0, std::nullopt});
    int told = 0;
    const auto tell = [&](int count) {
      for (int i = 0; i < count; ++i, ++told) lag.scan_written((told + 1) * record_bytes, (told + 1) / 10.0);
    };
    tell(c.told_before_look);
    lag.looked({c.looked_records * record_bytes, c.looked_records, c.looked_records, 0.0, c.looked_records / 10.0});
    tell(c.told_after_look);
    EXPECT_EQ(lag.lag_records(), c.lag);
    EXPECT_NEAR(lag.seconds_behind(), std::max(0, told - c.looked_records) / 10.0, 1e-9);
  }
  LagCount lag;
  lag.scan_written(100, 1.0);
  EXPECT_EQ(lag.lag_records(), 0) << "nothing counts before the file is looked at";
}

}  // namespace
}  // namespace outlets::ship
