/*
 * Checks the texts the web outlet serves, each compared in full or by exact fragments. A
 * WatchedProgram is fed events through apply, and status_json and metrics_text then render what it
 * has gathered. scan_event, gap_event, state_event and reading_event frame single events as
 * server-sent-event blocks. The helpers below build one start and numbered scans whose figures the
 * expected texts are worked out from, and expect_well_formed checks the layout of the metrics
 * apart from their values.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "outlets/web/metrics_text.h"
#include "outlets/web/recording_notes.h"
#include "outlets/web/sse_text.h"
#include "outlets/web/status_json.h"
#include "outlets/web/watched_program.h"

namespace {

using outlets::web::WatchedProgram;

// Full scales and the vertical index are given in volts; the status reports them times 1000 as
// millivolts, so 5.0 becomes 5000.000. The file name holds quotes so that the status test sees
// them escaped in JSON.
events::RecordingStart a_start() {
  events::RecordingStart start;
  start.settings.channel_on = {true, true};
  start.settings.plot_interval = 0.1f;
  start.settings.averaging_count = 4;
  start.settings.positive_full_scale = 5.0f;
  start.settings.negative_full_scale = -5.0f;
  start.settings.vertical_index = 1.0f;
  start.settings.base_address = 560;
  start.settings.clock_class = "3.58 MHz";
  start.data_file_name = "run \"1\".dat";
  start.data_file_path = "/tmp/run.dat";
  start.data_file_bytes_before = 40;
  return start;
}

// Figures follow from number so tests can predict them: scan 3 has elapsed 0.5*(3-1)=1.00 and
// bytes 40+28*3=124, scan 1 has elapsed 0.00 and bytes 68. The 40 matches data_file_bytes_before
// in a_start.
events::Scan a_scan(std::int64_t number, bool missed) {
  events::Scan scan;
  scan.number = number;
  scan.elapsed = 0.5f * float(number - 1);
  scan.millivolts = {1250.0f, -3.25f};
  scan.missed = missed;
  // An instrument's scan that found no new sample: the third and fourth.
  scan.stale = number >= 3;
  scan.data_file_bytes = 40 + 28 * std::uint64_t(number);
  scan.data_file_records = number;
  return scan;
}

// Scan 2 is missed and scan 3 is stale, so the program ends with 3 scans, 1 missed, 1 stale, and
// the last scan's 124 bytes and 3 records.
WatchedProgram recorder_after_three_scans() {
  WatchedProgram program("chartrec", "1.2.3");
  program.apply(a_start());
  program.apply(events::ProgramState::recording);
  for (int n = 1; n <= 3; ++n) program.apply(a_scan(n, n == 2));
  return program;
}

// Each event ends in a blank line. The id is the scan number for scans and the second argument for
// gaps, and state carries its JSON as given with no id. Millivolts have three decimals and elapsed
// two, and a channel with no value is written null.
TEST(WebTexts, ScanGapAndStateEvents) {
  EXPECT_EQ(outlets::web::scan_event(a_scan(3, false)),
            "event: scan\nid: 3\ndata: {\"scan\":3,\"elapsed\":1.00,\"millivolts\":[1250.000,-3.250],\"missed\":false,"
            "\"bytes\":124}\n\n");
  events::Scan one_channel = a_scan(1, true);
  one_channel.millivolts[1].reset();
  EXPECT_EQ(outlets::web::scan_event(one_channel),
            "event: scan\nid: 1\ndata: {\"scan\":1,\"elapsed\":0.00,\"millivolts\":[1250.000,null],\"missed\":true,"
            "\"bytes\":68}\n\n");
  EXPECT_EQ(outlets::web::gap_event(120, 130), "event: gap\nid: 130\ndata: {\"skipped\":120}\n\n");
  EXPECT_EQ(outlets::web::state_event("{}"), "event: state\ndata: {}\n\n");
  // In server-sent events a line starting with a colon is a comment, which clients ignore.
  EXPECT_EQ(outlets::web::keep_alive_comment().front(), ':');
}

// The settings, the end and the numbers are named and written as the events
// file has them.
TEST(WebTexts, StatusShowsWhatTheEventsTold) {
  WatchedProgram program = recorder_after_three_scans();
  program.run = "0123456789abcdef";
  program.host = "labpc";
  program.board = "Model 627 at 0x230 (simulated)";
  // Figures trace back to the helpers: recording 1 for one start, horizontal_index 0 since a_start
  // never sets it, and ended and program_ended null until an end is applied.
  EXPECT_EQ(outlets::web::status_json(program),
            "{\"program\":\"chartrec\",\"version\":\"1.2.3\",\"state\":\"recording\","
            "\"run\":\"0123456789abcdef\",\"recording\":1,"
            "\"settings\":{\"channels\":[0,1],\"plot_interval\":0.1,\"averaging_count\":4,"
            "\"positive_full_scale_mv\":5000.000,\"negative_full_scale_mv\":-5000.000,"
            "\"vertical_index_mv\":1000.000,\"horizontal_index\":0},"
            "\"base_address\":560,\"clock_class\":\"3.58 MHz\","
            "\"data_file\":{\"name\":\"run \\\"1\\\".dat\",\"bytes\":124,\"records\":3},"
            "\"scans\":3,\"missed\":1,\"stale\":1,\"elapsed\":1.00,\"millivolts\":[1250.000,-3.250],\"ended\":null,"
            "\"program_ended\":null,\"reading\":null,\"host\":\"labpc\",\"board\":\"Model 627 at 0x230 (simulated)\"}");
  // An empty message is left out of the ended object, while a non-empty one follows the cause.
  program.apply(events::RecordingEnd{events::EndCause::user_break, ""});
  EXPECT_NE(outlets::web::status_json(program).find("\"ended\":{\"cause\":\"break\"}"), std::string::npos);
  program.apply(events::RecordingEnd{events::EndCause::fault, "Disk full"});
  EXPECT_NE(outlets::web::status_json(program).find("\"ended\":{\"cause\":\"fault\",\"message\":\"Disk full\"}"),
            std::string::npos);
  // Two programs built alike still get different run ids, so the run does not come from the name
  // and version alone.
  EXPECT_NE(WatchedProgram("chartrec", "1").run, WatchedProgram("chartrec", "1").run) << "each start its own run";
  program.apply(events::PauseChange{true});
  EXPECT_NE(outlets::web::status_json(program).find("\"state\":\"paused\""), std::string::npos);
  program.apply(events::PauseChange{false});
  EXPECT_NE(outlets::web::status_json(program).find("\"state\":\"recording\""), std::string::npos);
  // A program that ends while held has ended.
  program.apply(events::PauseChange{true});
  program.apply(events::ProgramState::ended);
  // program_end is set directly and reported as program_ended, apart from the recording's ended.
  program.program_end = events::RecordingEnd{events::EndCause::signal, ""};
  const std::string ended = outlets::web::status_json(program);
  EXPECT_NE(ended.find("\"state\":\"ended\""), std::string::npos);
  EXPECT_NE(ended.find("\"program_ended\":{\"cause\":\"signal\"}"), std::string::npos);
}

TEST(WebTexts, ANewRecordingStartsItsCountsAgain) {
  WatchedProgram program = recorder_after_three_scans();
  // After an end, a second start must reset the per-recording counts and the end, while recordings
  // keeps counting up. The emptied file name and path leave no data file.
  program.apply(events::RecordingEnd{events::EndCause::exit_key, ""});
  events::RecordingStart without_file = a_start();
  without_file.data_file_name.clear();
  without_file.data_file_path.clear();
  program.apply(without_file);
  program.apply(a_scan(1, false));
  EXPECT_EQ(program.recordings, 2);
  EXPECT_EQ(program.scans, 1);
  EXPECT_EQ(program.missed_scans, 0);
  EXPECT_FALSE(program.has_data_file());
  EXPECT_FALSE(program.end);
}

// Every sample belongs to a family announced by HELP and TYPE just before.
void expect_well_formed(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::string family;
  std::set<std::string> families;
  const std::regex help(R"(# HELP ([a-z_]+) .+)");
  const std::regex type(R"(# TYPE ([a-z_]+) (gauge|counter))");
  const std::regex sample(R"(([a-z_]+)(\{[a-z]+="[^"]*"\})? -?[0-9.e+-]+)");
  std::smatch match;
  // Any line that is not a HELP line must be a sample of the family last announced. A blank line,
  // a sample before the first HELP, or a TYPE without its HELP fails the check, and the sample
  // pattern allows at most one label.
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, help)) {
      family = match[1];
      EXPECT_TRUE(families.insert(family).second) << "family twice: " << family;
      ASSERT_TRUE(std::getline(lines, line));
      ASSERT_TRUE(std::regex_match(line, match, type)) << line;
      EXPECT_EQ(match[1], family);
    } else {
      ASSERT_TRUE(std::regex_match(line, match, sample)) << line;
      EXPECT_EQ(match[1], family) << line;
    }
  }
}

TEST(WebTexts, RecorderMetricsInBaseUnits) {
  WatchedProgram program = recorder_after_three_scans();
  program.events_lost = 7;
  const std::string text = outlets::web::metrics_text(program);
  expect_well_formed(text);
  // Millivolts become volts, 1250 into 1.25 and -3.25 into -0.00325, and plot_interval 0.1 becomes
  // the scan interval in seconds. Every name starts with the program's name.
  const std::string samples[] = {
      "chartrec_build_info{version=\"1.2.3\"} 1\n", "chartrec_web_events_lost_total 7\n", "chartrec_recording 1\n",
      "chartrec_input_volts{channel=\"0\"} 1.25\n", "chartrec_input_volts{channel=\"1\"} -0.00325\n",
      "chartrec_scans_total 3\n",                   "chartrec_missed_scans_total 1\n",
      "chartrec_scan_interval_seconds 0.1\n",       "chartrec_data_file_bytes 124\n",
      "chartrec_stale_scans_total 1\n",
  };
  for (const std::string& sample : samples) EXPECT_NE(text.find(sample), std::string::npos) << sample;
}

TEST(WebTexts, MetricsLeaveOutWhatHasNoValueYet) {
  // A program with no start yet still reports zero counts, but gauges that need a start or a scan
  // are left out rather than written as zero.
  const std::string text = outlets::web::metrics_text(WatchedProgram("chartrec", "1"));
  expect_well_formed(text);
  EXPECT_NE(text.find("chartrec_recording 0\n"), std::string::npos);
  EXPECT_NE(text.find("chartrec_scans_total 0\n"), std::string::npos);
  for (const char* absent : {"input_volts", "scan_interval_seconds", "data_file_bytes"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

TEST(WebTexts, MeterMetrics) {
  WatchedProgram meter("voltmon", "1.2.3");
  events::MeterReading reading;
  reading.number = 17;
  reading.channel = 1;
  reading.points_averaged = 100;
  reading.volts = 2.3f;
  reading.minimum_volts = 2.25f;
  reading.maximum_volts = 2.75f;
  reading.spread_volts = 0.5f;
  meter.apply(reading);
  const std::string text = outlets::web::metrics_text(meter);
  expect_well_formed(text);
  const std::string samples[] = {
      "voltmon_build_info{version=\"1.2.3\"} 1\n", "voltmon_reading_volts{channel=\"1\"} 2.3\n",
      "voltmon_minimum_volts{channel=\"1\"} 2.25\n", "voltmon_maximum_volts{channel=\"1\"} 2.75\n",
      "voltmon_spread_volts{channel=\"1\"} 0.5\n",   "voltmon_readings_total 17\n",
      "voltmon_web_events_lost_total 0\n",
  };
  for (const std::string& sample : samples) EXPECT_NE(text.find(sample), std::string::npos) << sample;
  EXPECT_EQ(text.find("chartrec"), std::string::npos);
  // The id comes from the second argument, 4, not from the reading's number 17. The first 51
  // characters cover the event name, the id and the start of the data.
  EXPECT_EQ(outlets::web::reading_event(reading, 4).substr(0, 51), "event: reading\nid: 4\ndata: {\"number\":17,\"channel\":1");
}

}  // namespace

// What a client that connects is told of the recording before its scans.
TEST(WebRecordingNotes, TheLatestMarksInOrderAndEachAlarmsLastChange) {
  outlets::web::RecordingNotes notes;
  // Two marks more than mark_limit are added, so the oldest two, m1 and m2, must be dropped while
  // the rest keep their order.
  for (std::size_t n = 1; n <= outlets::web::RecordingNotes::mark_limit + 2; ++n) {
    notes.add_mark(std::string("m").append(std::to_string(n)).append(";"));
  }
  events::AlarmChange above;
  above.channel = 0;
  above.kind = events::AlarmKind::above;
  above.threshold_millivolts = 100.0f;
  events::AlarmChange below = above;
  below.kind = events::AlarmKind::below;
  notes.set_alarm(above, "above on;");
  notes.set_alarm(below, "below on;");
  // Setting the above alarm again replaces its text, yet the expected text keeps above ahead of
  // below, after all marks.
  notes.set_alarm(above, "above off;");
  const std::string text = notes.text();
  EXPECT_TRUE(text.starts_with("m3;m4;")) << text.substr(0, 20);
  EXPECT_TRUE(text.ends_with("m1002;above off;below on;")) << text.substr(text.size() - 40);
  notes.clear();
  EXPECT_EQ(notes.text(), "");
}
