/*
 * Tests parse_events_log, which turns newline-separated JSON events into an EventsLog: one
 * RecordingEvents per start, with marks, restarts, alarm spans and the gap after an unclean end,
 * plus a one-line warning. The cases check that record numbers become relative to each recording's
 * start, that an unknown event kind is passed over without a warning, and that an alarm still on
 * when its recording ends is closed there. A damaged line, a cut-off last line or a newer format
 * stops reading at that line, and the warning names it.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "record_index/events_log.h"

namespace {

// A format-1 start at record 0 with no earlier data-file bytes, used as the first line of most
// texts so that the lines after it belong to a recording.
constexpr std::string_view start_line =
    R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0.00,"record":0,"format":1,)"
    R"("data_file_bytes_before":0})"
    "\n";

TEST(EventsLog, ReadsEachRecordingsStartMarksRestartsAndAlarmSpans) {
  // The "future" event is of a kind the parser does not know; the expected counts and the empty
  // warning show it adds nothing and stops nothing.
  const std::string text =
      std::string(start_line) +
      R"({"event":"mark","time":"x","elapsed":1.50,"record":15,"mark":1,"scan":15})" "\n"
      R"({"event":"alarm","elapsed":2.0,"record":20,"channel":0,"kind":"above","active":true})" "\n"
      R"({"event":"restart","elapsed":2.5,"record":25})" "\n"
      R"({"event":"future","elapsed":2.6,"record":26})" "\n"
      R"({"event":"alarm","elapsed":3.0,"record":30,"channel":0,"kind":"above","active":false})" "\n"
      R"({"event":"alarm","elapsed":3.1,"record":31,"channel":1,"kind":"below","active":true})" "\n"
      R"({"event":"end","elapsed":4.0,"record":40,"cause":"exit_key"})" "\n"
      R"({"event":"start","time":"2026-03-07T11:00:00.00+00:00","elapsed":0,"record":40,"format":1,)"
      R"("data_file_bytes_before":840})" "\n"
      R"({"event":"mark","elapsed":0.25,"record":43,"mark":9})" "\n"
      R"({"event":"alarm","elapsed":0.3,"record":43,"channel":1,"kind":"above","active":true})" "\n";
  const record_index::EventsLog log = record_index::parse_events_log(text);
  EXPECT_EQ(log.warning, "");
  ASSERT_EQ(log.recordings.size(), 2u);
  const record_index::RecordingEvents& first = log.recordings[0];
  const record_index::RecordingEvents& second = log.recordings[1];
  EXPECT_EQ(second.data_file_offset, 840u);
  // Both starts share the +00:00 offset and lie one hour apart (10:00 and 11:00), so their
  // local_seconds differ by 3600.
  EXPECT_EQ(second.start.local_seconds - first.start.local_seconds, 3600.0);
  ASSERT_EQ(first.marks.size(), 1u);
  EXPECT_EQ(first.marks[0].place.records, 15);
  EXPECT_EQ(first.marks[0].place.elapsed, 1.5);
  EXPECT_EQ(first.marks[0].number, 1);
  ASSERT_EQ(first.restarts.size(), 1u);
  EXPECT_EQ(first.restarts[0].records, 25);
  ASSERT_EQ(first.alarms.size(), 2u);
  EXPECT_EQ(first.alarms[0].from.records, 20);
  // Channel 0's "above" alarm turns on at record 20 and off at record 30, so the pair forms one
  // span from 20 to 30.
  EXPECT_EQ(first.alarms[0].to->records, 30);
  EXPECT_EQ(first.alarms[1].channel, 1);
  EXPECT_EQ(first.alarms[1].kind, "below");
  EXPECT_EQ(first.alarms[1].to->elapsed, 4.0);  // ended with its recording
  // The second recording's records count from its own start.
  ASSERT_EQ(second.marks.size(), 1u);
  // The second start is at record 40 and its mark at record 43, so 43 - 40 gives 3.
  EXPECT_EQ(second.marks[0].place.records, 3);
  EXPECT_EQ(second.marks[0].number, 9);
  ASSERT_EQ(second.alarms.size(), 1u);
  EXPECT_FALSE(second.alarms[0].to);  // no end: on to the last record
}

// A file that is not sound is read up to the first line that is not, with a
// warning of one line saying where.
TEST(EventsLog, ReadsAsFarAsSound) {
  // A sound mark, placed after the line under test in most cases, so that a count of 0 shows
  // reading stopped before it.
  const std::string mark = R"({"event":"mark","elapsed":1.0,"record":10,"mark":2})"
                           "\n";
  struct Case {
    std::string text;
    std::size_t marks;
    std::string warning;
  };
  // The last case holds two marks with a start between them, yet counts one and gives no warning.
  const Case cases[] = {
      {std::string(start_line) + mark + R"({"event":"mark","elapsed":1.0,"rec)", 1,
       "events file ends inside line 3; read up to there"},
      {std::string(start_line) + "garbage\n" + mark, 0, "events file damaged at line 2; read up to there"},
      {std::string(start_line) + R"({"event":"mark","elapsed":1.0,"record":-1,"mark":2})" "\n" + mark, 0,
       "events file damaged at line 2; read up to there"},
      {std::string(start_line) + R"({"event":"mark","record":3,"mark":2})" "\n" + mark, 0,
       "events file damaged at line 2; read up to there"},
      {std::string(start_line) + mark +
           R"({"event":"start","time":"2026-03-07T11:00:00.00+00:00","elapsed":0,"record":10,"format":2})" "\n" +
           mark,
       1, "events file from a newer chartrec at line 3; read up to there"},
      {R"({"event":"start","time":"yesterday","elapsed":0,"record":0,"format":1,"data_file_bytes_before":0})" "\n" +
           mark,
       0, "events file damaged at line 1; read up to there"},
      {mark + std::string(start_line) + mark, 1, ""},
  };
  for (const Case& c : cases) {
    const record_index::EventsLog log = record_index::parse_events_log(c.text);
    std::size_t marks = 0;
    for (const record_index::RecordingEvents& recording : log.recordings) marks += recording.marks.size();
    EXPECT_EQ(marks, c.marks) << c.text;
    EXPECT_EQ(log.warning, c.warning) << c.text;
    EXPECT_EQ(log.warning.find('\n'), std::string::npos);
  }
}

}  // namespace

namespace {

// A start after a recording that never ended tells how long the recorder
// was away; an ordinary start tells nothing of it.
TEST(EventsLog, ReadsWhereTheRecorderCameBack) {
  // The closing brace is left off here and added where the text is joined below.
  const std::string start =
      R"({"event":"start","time":"2026-03-07T10:00:00.00+01:00","elapsed":0.00,"record":0,"format":1,"data_file_bytes_before":0)";
  const std::string back =
      R"({"event":"start","time":"2026-03-07T11:00:00.00+01:00","elapsed":0.00,"record":40,"format":1,"data_file_bytes_before":840,"previous_end":"unclean","gap":3512.50})";
  // Only the second start carries previous_end and gap, so only it gets back_after, read from the
  // gap of 3512.50 seconds.
  const record_index::EventsLog log = record_index::parse_events_log(start + "}\n" + back + "\n");
  ASSERT_EQ(log.recordings.size(), 2u);
  EXPECT_FALSE(log.recordings[0].back_after);
  ASSERT_TRUE(log.recordings[1].back_after);
  EXPECT_DOUBLE_EQ(*log.recordings[1].back_after, 3512.5);
  EXPECT_EQ(log.warning, "");
}

}  // namespace
