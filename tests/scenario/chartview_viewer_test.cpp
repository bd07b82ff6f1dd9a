#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "record_index/data_reader.h"
#include "record_index/events_feed.h"
#include "chartview/record_feed.h"
#include "record_index/recordings.h"
#include "chartview/viewer.h"
#include "console/console.h"
#include "event_lines/wall_time.h"
#include "tests/fakes.h"
#include "platform/headless/headless_host.h"
#include "platform/clocks/host_clock.h"
#include "platform/headless/key_script.h"
#include "platform/clocks/virtual_clock.h"
#include "tests/memory_source.h"

namespace {

// A data file's text: records at times start, start+step, ... with readings
// reading(i) (and -reading(i) on a second channel).
std::string records(int count, double start, double step, int channels, double (*reading)(int)) {
  std::string text;
  char line[80];
  for (int i = 0; i < count; ++i) {
    const double mv = reading(i);
    if (channels == 1) {
      std::snprintf(line, sizeof line, "%8.2f %9.3f \r\n", start + i * step, mv);
    } else {
      std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", start + i * step, mv, -mv);
    }
    text += line;
  }
  return text;
}

double ramp(int i) { return i; }
double flat(int) { return 0.0; }

// A data file that grows by the given pieces, one piece each time the
// viewer looks at it; a piece that replaces stands for a new file at the
// name (or the file cut short and written anew).
struct Piece {
  std::string text;
  bool replaces = false;
};

class PiecewiseFile : public MemorySource {
 public:
  PiecewiseFile(const std::string& text, std::vector<Piece> pieces)
      : MemorySource(text), pieces_(std::move(pieces)) {}
  Change look() override {
    if (next_ < pieces_.size()) {
      const Piece& piece = pieces_[next_++];
      if (piece.replaces) {
        replace(piece.text);
      } else {
        append(piece.text);
      }
    }
    return MemorySource::look();
  }
  std::size_t pieces_left() const { return pieces_.size() - next_; }

 private:
  std::vector<Piece> pieces_;
  std::size_t next_ = 0;
};

std::vector<Piece> appended(std::initializer_list<std::string> texts) {
  std::vector<Piece> pieces;
  for (const std::string& text : texts) pieces.push_back({text});
  return pieces;
}

// An events file's text at the start, and the pieces it grows by while it
// is followed.
struct EventsText {
  std::string text;
  std::vector<Piece> pieces;
};

// The viewer over a data file's text on the headless display and the virtual
// clock, typed at by a key script whose end ends the run as by a break. Given
// pieces, the file is followed as it grows by them. Events come as read
// already, or from an events file's text, read as the viewer reads it.
class ViewerRun {
 public:
  ViewerRun(const std::string& data, const std::string& keys, std::vector<Piece> pieces = {},
            record_index::EventsLog events = {}, std::optional<EventsText> events_file = std::nullopt)
      : following(!pieces.empty()),
        events_(std::move(events)),
        events_file_(events_file ? events_file->text : std::string(),
                     events_file ? std::move(events_file->pieces) : std::vector<Piece>{}),
        events_feed_(events_file_),
        host_(clock_, platform::parse_key_script(keys), glyphs_, terminate_),
        display_clock_(clock_, host_),
        console_({host_, host_, display_clock_}, glyphs_, files_, {.name = "chartview", .watches_break_keys = true}),
        file_(data, std::move(pieces)),
        recordings_(file_),
        reader_(file_, recordings_),
        feed_(reader_, events_file ? &events_feed_ : nullptr, following),
        viewer_(console_, recordings_) {
    while (reader_.behind()) reader_.read_step();
    if (!following) reader_.finish();
    viewer_.view = chartview::starting_view(recordings_);
    if (!events_.recordings.empty()) viewer_.events = &events_;
    if (events_file) viewer_.events = &events_feed_.log();
    try {
      chartview::run_viewer(viewer_, &feed_);
    } catch (const console::ProgramEnd&) {
      ended_by_key = true;
    } catch (const console::UserBreak&) {
    }
  }

  std::string row(int r) const { return fakes::row_text(console_.final_screen(), r); }
  int pixel(int x, int y) const { return console_.final_screen().pixel(x, y); }
  const chartview::View& view() const { return viewer_.view; }
  std::size_t pieces_left() const { return file_.pieces_left() + events_file_.pieces_left(); }

  bool ended_by_key = false;

 private:
  bool following;
  record_index::EventsLog events_;
  PiecewiseFile events_file_;
  record_index::EventsFeed events_feed_;
  platform::VirtualClock clock_;
  fakes::FakeGlyphs glyphs_;
  fakes::FakeFileSystem files_;
  std::atomic<bool> terminate_{false};
  platform::HeadlessHost host_;
  platform::DisplayClock display_clock_;
  console::Console console_;
  PiecewiseFile file_;
  record_index::Recordings recordings_;
  record_index::DataReader reader_;
  chartview::FileFeed feed_;
  chartview::Viewer viewer_;
};

// Two recordings: 100 two-channel records 0.1 s apart, then 1000 one-channel
// records 0.1 s apart.
const std::string two_recordings = records(100, 0.0, 0.1, 2, ramp) + records(1000, 0.0, 0.1, 1, ramp);

// A row laid out from (column, text) pieces, padded to 80.
std::string row_of(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces) row.replace(column - 1, text.size(), text);
  return row;
}

TEST(ChartviewViewer, StartsWithTheWholeOfTheLastRecording) {
  ViewerRun run(two_recordings + "    3.00  ", "");
  EXPECT_EQ(run.row(27),
            row_of({{1, "0=       0.000"}, {17, "1="}, {31, "AT        0.00 sec"}, {55, "RECORDING   2 OF   2"}}));
  EXPECT_EQ(run.row(28),
            row_of({{1, "    99.900 sec/screen"}, {28, "Plus  FS   5000.000 mv  "}, {55, "Horiz    10.000 sec/div"}}));
  EXPECT_EQ(
      run.row(29),
      row_of({{1, "RECORDS      1000"}, {20, "Exit"}, {28, "Minus FS  -5000.000 mv"}, {55, "Vert   1000.000 mv/div"}}));
  EXPECT_EQ(run.row(30), row_of({{1, "FROM        0.00 TO       99.90 sec"}, {45, "UNREADABLE LINES       1"}}));
  // The ramp from 0 to 999 mV rises from row 200 to row 160 across the
  // chart; the cursor stands in column 0.
  EXPECT_EQ(run.pixel(0, 200), 10);
  EXPECT_EQ(run.pixel(639, 160), 10);
  EXPECT_EQ(run.pixel(0, 100), 1);
}

// Each script from the start, and the text that stands at a row and column
// below the chart after it.
struct Shown {
  const char* keys;
  int row;
  int column;
  std::string text;
};

void expect_shown(const Shown& c, const ViewerRun& run) {
  EXPECT_EQ(run.row(c.row).substr(c.column - 1, c.text.size()), c.text) << c.keys;
}

TEST(ChartviewViewer, KeysMoveZoomAndPanTheView) {
  const Shown cases[] = {
      {"+", 28, 1, "    49.950 sec/screen"},
      {"+", 30, 1, "FROM        0.00 TO       49.95 sec"},
      {"++-", 28, 1, "    49.950 sec/screen"},
      {"-", 28, 1, "    99.900 sec/screen"},
      {"+{PgDn}", 30, 1, "FROM       49.95 TO       99.90 sec"},
      {"+{PgDn}{PgUp}", 30, 1, "FROM        0.00 TO       49.95 sec"},
      {"+{Ctrl+Right}{Ctrl+Left}{Ctrl+Right}", 30, 1, "FROM       49.95 TO       99.90 sec"},
      {"++{End}", 30, 1, "FROM       74.93 TO       99.90 sec"},
      {"++{End}", 27, 1, "0=     999.000"},
      {"++{End}", 27, 31, "AT       99.90 sec"},
      {"++{End}{Home}", 30, 1, "FROM        0.00 TO       24.98 sec"},
      // The whole view spans 0.156 s per column: column 2 is nearest the
      // record at 0.3 s, column 4 the one at 0.6 s.
      {"{Right}{Right}", 27, 1, "0=       3.000  1=            AT        0.30 sec"},
      {"{Right}{Right}{Right}{Right}", 27, 1, "0=       6.000  1=            AT        0.60 sec"},
      {"{Right}{Left}{Left}", 27, 1, "0=       0.000  1=            AT        0.00 sec"},
      {"B", 27, 1, "0=       0.000  1=     0.000  AT        0.00 sec      RECORDING   1 OF   2"},
      {"B", 30, 1, "FROM        0.00 TO        9.90 sec"},
      {"BB", 27, 55, "RECORDING   1 OF   2"},
      {"BN", 29, 1, "RECORDS      1000"},
      {"N", 27, 55, "RECORDING   2 OF   2"},
      {"a", 28, 28, "Plus  FS    999.000 mv"},
      {"a", 29, 28, "Minus FS      0.000 mv"},
      {"Ba", 28, 1, "     9.900 sec/screen      Plus  FS     99.000 mv"},
      {"Ba", 29, 28, "Minus FS    -99.000 mv"},
  };
  for (const Shown& c : cases) expect_shown(c, ViewerRun(two_recordings, c.keys));
}

// ] and [ put the cursor on the next and the previous mark, bringing a mark
// out of view to the middle of the chart; without a mark there they do
// nothing.
TEST(ChartviewViewer, KeysJumpToTheNextAndPreviousMark) {
  record_index::RecordingEvents told;
  for (const auto& [elapsed, number] : {std::pair{20.0, 1}, {50.0, 2}, {80.0, 3}}) {
    told.marks.push_back({{static_cast<std::int64_t>(elapsed * 10), elapsed}, number});
  }
  const std::string data = records(1000, 0.0, 0.1, 1, ramp);
  const Shown cases[] = {
      {"]", 27, 31, "AT       20.00 sec"},
      {"]]", 27, 31, "AT       50.00 sec"},
      {"]]]]", 27, 31, "AT       80.00 sec"},
      {"]]][", 27, 31, "AT       50.00 sec"},
      {"[", 27, 31, "AT        0.00 sec"},
      {"{End}[[", 27, 31, "AT       50.00 sec"},
      // Zoomed in to 6.24 s a screen, the mark at 20 s comes to the middle.
      {"++++]", 30, 1, "FROM       16.87 TO       23.12 sec"},
      {"++++]", 27, 31, "AT       20.00 sec"},
      {"++++]]", 30, 1, "FROM       46.87 TO       53.12 sec"},
      // The last mark near the end: the view stops at the last record.
      {"++++{End}[", 27, 31, "AT       80.00 sec"},
  };
  for (const Shown& c : cases) expect_shown(c, ViewerRun(data, c.keys, {}, {{told}, ""}));
  // Without events the keys change nothing.
  expect_shown({"]", 27, 31, "AT        0.00 sec"}, ViewerRun(data, "]"));
}

// W shows the times as the wall clock's, from the recording's start on, and
// back as elapsed seconds; without events it does nothing.
TEST(ChartviewViewer, WTogglesElapsedAndWallClockTimes) {
  record_index::RecordingEvents told;
  told.start = *event_lines::parse_wall_time("2026-03-07T23:59:58.00+01:00");
  told.marks.push_back({{200, 20.0}, 1});
  const std::string data = records(1000, 0.0, 0.1, 1, ramp);
  const Shown cases[] = {
      {"W", 30, 1, "FROM 2026-03-07 23:59:58.00 TO 00:01:37.90  UNREADABLE"},
      {"W", 27, 31, "AT     23:59:58.00 "},
      {"W]", 27, 31, "AT     00:00:18.00 "},
      {"WW", 30, 1, "FROM        0.00 TO       99.90 sec"},
      {"WW", 27, 31, "AT        0.00 sec"},
  };
  for (const Shown& c : cases) expect_shown(c, ViewerRun(data, c.keys, {}, {{told}, ""}));
  expect_shown({"W", 30, 1, "FROM        0.00 TO       99.90 sec"}, ViewerRun(data, "W"));
}

// An alarm's span is hatched in dim red from its start to its end, or to the
// last record when it never went off; the rest of the chart stays black.
TEST(ChartviewViewer, AlarmSpansAreHatched) {
  record_index::RecordingEvents told;
  told.alarms.push_back({0, "above", {200, 20.0}, record_index::EventPlace{500, 50.0}});
  told.alarms.push_back({0, "below", {900, 90.0}, std::nullopt});
  // The whole view: 20 s is column 128, 50 s column 320, 90 s column 576.
  struct Pixel {
    int x;
    int y;
    int colour;
  };
  const Pixel pixels[] = {{128, 100, 4}, {200, 100, 4}, {320, 100, 4}, {200, 104, 4}, {200, 101, 0},
                          {126, 100, 0}, {322, 100, 0}, {400, 100, 0}, {576, 100, 4}, {639, 100, 4}};
  const ViewerRun run(records(1000, 0.0, 0.1, 1, ramp), "", {}, {{told}, ""});
  for (const Pixel& p : pixels) EXPECT_EQ(run.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_EQ(ViewerRun(records(1000, 0.0, 0.1, 1, ramp), "").pixel(200, 100), 0);
}

// A restart of the recorder's chart is a short grey tick down from the top
// edge at its time; the rest of its column stays as it was.
TEST(ChartviewViewer, ChartRestartsAreShortTicksAtTheTop) {
  record_index::RecordingEvents told;
  told.restarts.push_back({550, 55.0});
  // The whole view: 55 s is column 352.
  const ViewerRun run(records(1000, 0.0, 0.1, 1, flat), "", {}, {{told}, ""});
  for (int y = 0; y < 8; ++y) EXPECT_EQ(run.pixel(352, y), 7) << y;
  EXPECT_EQ(run.pixel(352, 8), 0);
  EXPECT_EQ(run.pixel(351, 0), 0);
  EXPECT_EQ(ViewerRun(records(1000, 0.0, 0.1, 1, flat), "").pixel(352, 0), 0);
}

TEST(ChartviewViewer, ScaleKeysAskAndRefuseAsTheRecorderDoes) {
  const Shown cases[] = {
      {"P", 30, 1, "Enter positive full scale (mv) "},
      {"p25", 30, 1, "Enter positive full scale (mv) 25" + std::string(46, ' ')},
      {"P2500{Enter}", 28, 28, "Plus  FS   2500.000 mv"},
      {"P-6000{Enter}", 28, 28, "Plus  FS   5000.000 mv"},
      {"P-6000{Enter}", 30, 1, "FROM        0.00 TO       99.90 sec"},
      {"M5000{Enter}", 29, 28, "Minus FS  -5000.000 mv"},
      {"M4999{Enter}", 29, 28, "Minus FS   4999.000 mv"},
      {"V250{Enter}", 29, 55, "Vert    250.000 mv/div"},
      {"V0{Enter}", 29, 55, "Vert   1000.000 mv/div"},
      {"H30{Enter}", 28, 55, "Horiz    30.000 sec/div"},
      {"H{Enter}", 28, 55, "Horiz    10.000 sec/div"},
      {"H{Enter}", 30, 1, "FROM        0.00 TO       99.90 sec"},
  };
  for (const Shown& c : cases) expect_shown(c, ViewerRun(two_recordings, c.keys));
}

TEST(ChartviewViewer, EndsOnEOrEsc) {
  for (const char* keys : {"E", "e", "{Esc}"}) {
    ViewerRun run(two_recordings, keys);
    EXPECT_TRUE(run.ended_by_key) << keys;
  }
  ViewerRun run(two_recordings, "X{F1}");
  EXPECT_FALSE(run.ended_by_key);
}

TEST(ChartviewViewer, AFileWithoutRecordsShowsAnEmptyChart) {
  ViewerRun run("not a record\r\n", "+{PgDn}{End}NBa");
  EXPECT_EQ(run.row(27), row_of({{1, "0="}, {17, "1="}, {55, "RECORDING   0 OF   0"}}));
  EXPECT_EQ(run.row(29).substr(0, 17), "RECORDS         0");
  EXPECT_EQ(run.row(30), row_of({{1, "FROM        0.00 TO       63.90 sec"}, {45, "UNREADABLE LINES       1"}}));
}

// Records that come while the viewer runs: a view of the end keeps showing
// the newest; one elsewhere stays where it is.
TEST(ChartviewViewer, FollowsRecordsAsTheyAreAppended) {
  const std::string first = records(100, 0.0, 0.1, 1, flat);
  const std::string more = records(100, 10.0, 0.1, 1, flat);
  // The last record comes in two halves.
  const std::vector<Piece> pieces = appended({more.substr(0, more.size() - 10), more.substr(more.size() - 10)});
  struct Case {
    const char* keys;
    const char* from_to;
  };
  const Case cases[] = {
      {"{wait 1}", "FROM        0.00 TO       19.90 sec"},
      {"+{wait 1}", "FROM        0.00 TO        4.95 sec"},
      {"+{End}{wait 1}", "FROM       14.95 TO       19.90 sec"},
  };
  for (const Case& c : cases) {
    ViewerRun run(first, c.keys, pieces);
    EXPECT_EQ(run.pieces_left(), 0u) << c.keys;
    EXPECT_EQ(run.row(30).substr(0, 35), c.from_to) << c.keys;
  }
  ViewerRun run(first, "{wait 1}", appended({more, records(50, 0.0, 0.1, 1, flat)}));
  EXPECT_EQ(run.row(27).substr(54, 20), "RECORDING   2 OF   2");
  EXPECT_EQ(run.row(30).substr(0, 35), "FROM        0.00 TO        4.90 sec");
}

// The file is looked at ten times a second, not at every hundredth: in two
// seconds some twenty of forty records, one a look, have come in.
TEST(ChartviewViewer, LooksForNewRecordsTenTimesASecond) {
  std::vector<Piece> one_a_look;
  for (int i = 0; i < 40; ++i) one_a_look.push_back({records(1, 10.0 + i, 0.1, 1, flat)});
  ViewerRun run(records(100, 0.0, 0.1, 1, flat), "{wait 2}", one_a_look);
  EXPECT_GE(run.pieces_left(), 18u);
  EXPECT_LE(run.pieces_left(), 22u);
}

// A followed file cut short and written anew, or replaced, starts the view
// over: only the new file's records show, never the old ones joined to them.
TEST(ChartviewViewer, AFileCutShortOrReplacedStartsOver) {
  const std::string old_file = records(200, 0.0, 0.1, 1, [](int) { return 1000.0; });
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    const char* records_row;
    const char* reading_row;
  };
  const Case cases[] = {
      {"shorter",
       {{records(50, 0.0, 0.1, 1, [](int) { return 3000.0; }), true}},
       "RECORDS        50",
       "0=    3000.000"},
      {"longer, then growing",
       {{records(300, 0.0, 0.1, 1, [](int) { return 3000.0; }), true}, {records(10, 30.0, 0.1, 1, flat)}},
       "RECORDS       310",
       "0=       0.000"},
  };
  for (const Case& c : cases) {
    ViewerRun run(old_file, "{wait 1}{End}", c.pieces);
    EXPECT_EQ(run.pieces_left(), 0u) << c.name;
    EXPECT_EQ(run.row(29).substr(0, 17), c.records_row) << c.name;
    EXPECT_EQ(run.row(27).substr(54, 20), "RECORDING   1 OF   1") << c.name;
    EXPECT_EQ(run.row(27).substr(0, 14), c.reading_row) << c.name;
  }
}

std::string start_event() {
  return R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0.00,"record":0,"format":1,)"
         R"("data_file_bytes_before":0})"
         "\n";
}

std::string mark_event(int number, int record) {
  return R"({"event":"mark","elapsed":)" + std::to_string(record / 10.0) + R"(,"record":)" + std::to_string(record) +
         R"(,"mark":)" + std::to_string(number) + "}\n";
}

// Events appended to the events file of a followed data file come as its
// records do: a line once it is whole, a file cut short or replaced read
// anew, a damaged line's warning on the bottom row.
TEST(ChartviewViewer, FollowsTheEventsFileAsItIsAppended) {
  const std::string first = records(100, 0.0, 0.1, 1, flat);
  const std::vector<Piece> more = appended({records(100, 10.0, 0.1, 1, flat)});
  const std::string mark = mark_event(1, 150);
  const std::string cursor_at_mark = "AT       15.00 sec";
  struct Case {
    const char* name;
    EventsText events;
    const char* keys;
    int row;
    int column;
    std::string text;
  };
  const Case cases[] = {
      {"a mark appended", {start_event(), appended({mark})}, "{wait 1}]", 27, 31, cursor_at_mark},
      {"a mark in two halves",
       {start_event(), appended({mark.substr(0, 20), mark.substr(20)})},
       "{wait 1}]",
       27,
       31,
       cursor_at_mark},
      {"an empty file growing", {"", appended({start_event() + mark})}, "{wait 1}]", 27, 31, cursor_at_mark},
      {"the file replaced",
       {start_event() + mark_event(1, 50), {{start_event() + mark_event(2, 120), true}}},
       "{wait 1}]",
       27,
       31,
       "AT       12.00 sec"},
      {"the file cut short", {start_event() + mark_event(1, 50), {{"", true}}}, "{wait 1}]", 27, 31, "AT        0.00 sec"},
      {"a damaged line appended",
       {start_event(), appended({"garbage\n", mark})},
       "{wait 1}",
       30,
       1,
       "events file damaged at line 2; read up to there  "},
      {"a line not yet whole", {start_event(), appended({mark.substr(0, 20)})}, "{wait 1}", 30, 1, "FROM "},
  };
  for (const Case& c : cases) {
    ViewerRun run(first, c.keys, more, {}, c.events);
    EXPECT_EQ(run.row(c.row).substr(c.column - 1, c.text.size()), c.text) << c.name;
    EXPECT_EQ(run.pieces_left(), 0u) << c.name;
  }
}

}  // namespace
