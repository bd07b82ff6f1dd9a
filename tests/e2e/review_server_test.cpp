#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/loopback_client.h"
#include "tests/served_program.h"
#include "tests/temp_dir.h"

#if defined(CHARTREC_BINARY) && defined(CHARTVIEW_BINARY)

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The status code and body of one answer, as fetch hands them back.
struct Fetched {
  int status = 0;
  std::string body;
};

// Each call opens its own connection and waits up to 10 s for the server to close it, so only an
// answer the server ends by closing arrives whole.
Fetched fetch(std::uint16_t port, const std::string& path) {
  LoopbackClient client(port);
  client.send(get_request(path));
  client.receive_until_closed(10s);
  return {client.status(), client.body()};
}

// Parses with exceptions off, so a body that is not JSON yields a discarded value instead of
// throwing; a status other than 200 is marked as a failure but the test goes on.
json fetch_json(std::uint16_t port, const std::string& path) {
  const Fetched fetched = fetch(port, path);
  EXPECT_EQ(fetched.status, 200) << path << ": " << fetched.body;
  return json::parse(fetched.body, nullptr, false);
}

// Writes a record in the fixed-width form: time in 8 columns with 2 decimals, then each reading in
// 9 columns with 3 decimals, each followed by a blank, then CR LF. For example, record_line(0.1,
// 2.0, nullopt) gives "    0.10     2.000 \r\n", 21 bytes.
std::string record_line(double time, double ch0, std::optional<double> ch1) {
  char line[64];
  if (ch1) {
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", time, ch0, *ch1);
  } else {
    std::snprintf(line, sizeof line, "%8.2f %9.3f \r\n", time, ch0);
  }
  return line;
}

// Two recordings: 5000 records of two channels with one scan's spike in the
// middle, then 700 of one channel.
std::string two_recordings() {
  // The first block runs from 0 to 249.95 s in 0.05 s steps, and record 2345, at 117.25 s, carries
  // the spike on channel 0 only. The second block starts again at 0 s, with one channel and 0.1 s
  // steps. Later tests read these two blocks as recordings 1 and 2.
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    const double wave = 1000.0 * std::sin(i / 300.0);
    text += record_line(i * 0.05, i == 2345 ? 4321.5 : wave, -wave / 2);
  }
  for (int i = 0; i < 700; ++i) text += record_line(i * 0.1, i % 97, std::nullopt);
  return text;
}

// If popen fails, the output is empty; callers then find no records.
std::string command_output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[65536];
  for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  if (pipe) pclose(pipe);
  return output;
}

struct CsvRecord {
  double time = 0.0;
  std::vector<double> readings;
};

// Skips the header, then reads each line as "recording,time,reading,...": it drops the first
// field, takes the second as the time and every further field as a reading. std::stod throws on a
// field that is empty or not a number.
std::vector<CsvRecord> csv_records(const std::string& csv) {
  std::vector<CsvRecord> records;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, field, ',');  // the recording
    CsvRecord& record = records.emplace_back();
    std::getline(fields, field, ',');
    record.time = std::stod(field);
    while (std::getline(fields, field, ',')) record.readings.push_back(std::stod(field));
  }
  return records;
}

// Each column's [first time, last time, min, max] per channel, worked out
// from the records a CSV export holds: a record belongs to the last column
// whose start it is not before.
std::vector<json> expected_columns(const std::vector<CsvRecord>& records, double from, double to, int columns) {
  // The columns split [from, to] evenly. For 117.0 to 117.5 with 4 columns, the width is 0.125 and
  // the columns start at 117.0, 117.125, 117.25 and 117.375, so the spike at 117.25 lands in
  // column 2.
  const double width = (to - from) / columns;
  // The channel count comes from the first record, so the caller must ensure the records are not
  // empty.
  const std::size_t channels = records.front().readings.size();
  std::vector<std::vector<json>> by_column(channels, std::vector<json>(std::size_t(columns)));
  for (const CsvRecord& record : records) {
    int column = 0;
    while (column + 1 < columns && record.time >= from + width * (column + 1)) ++column;
    for (std::size_t channel = 0; channel < channels; ++channel) {
      json& cell = by_column[channel][std::size_t(column)];
      const double reading = record.readings[channel];
      // A cell stays null until its first record, which sets both times and both extremes. Later
      // records move only the last time and widen min and max, so this relies on the records being
      // in time order.
      if (cell.is_null()) {
        cell = json::array({record.time, record.time, reading, reading});
      } else {
        cell[1] = record.time;
        cell[2] = std::min(cell[2].get<double>(), reading);
        cell[3] = std::max(cell[3].get<double>(), reading);
      }
    }
  }
  // Columns that got no record are left out, not kept as null, so each channel's array lists only
  // filled columns.
  std::vector<json> result;
  for (auto& cells : by_column) {
    json kept = json::array();
    for (json& cell : cells) {
      if (!cell.is_null()) kept.push_back(cell);
    }
    result.push_back(kept);
  }
  return result;
}

TEST(ReviewServer, HistoryHoldsEachColumnsExtremesAsTheCsvOfTheSameSpanHasThem) {
  TempDir dir;
  dir.write("run.dat", two_recordings());
  const std::string file = dir.path("run.dat");
  ServedProgram viewer(CHARTVIEW_BINARY, {"--serve=127.0.0.1:0", file}, dir);
  ASSERT_NE(viewer.port(), 0) << viewer.read_err();
  struct Span {
    int recording;
    std::optional<double> from;
    std::optional<double> to;
    int columns;
  };
  const Span spans[] = {
      {1, std::nullopt, std::nullopt, 7},  // the whole recording: the spike in one column
      {1, 117.0, 117.5, 4},                // a few records a column, the spike's among them
      {1, 100.013, 180.7, 1280},           // columns narrower than a record's step: some empty
      {2, 3.3, 60.0, 33},
  };
  // The query and the export options are built from the same values with std::to_string, which
  // writes six decimals (117.000000), so the server and the export see the same numbers.
  for (const Span& span : spans) {
    std::string query =
        "/history?recording=" + std::to_string(span.recording) + "&columns=" + std::to_string(span.columns);
    std::string options = " --recording=" + std::to_string(span.recording);
    if (span.from) {
      query += "&from=" + std::to_string(*span.from) + "&to=" + std::to_string(*span.to);
      options += " --from=" + std::to_string(*span.from) + " --to=" + std::to_string(*span.to);
    }
    const json history = fetch_json(viewer.port(), query);
    const std::vector<CsvRecord> records =
        csv_records(command_output(std::string(CHARTVIEW_BINARY) + " --csv=-" + options + " " + file));
    ASSERT_FALSE(records.empty()) << query;
    const double from = history["from"].get<double>();
    const double to = history["to"].get<double>();
    // With no span given, the server must choose the first and last record times that the export
    // holds.
    EXPECT_EQ(from, span.from.value_or(records.front().time)) << query;
    EXPECT_EQ(to, span.to.value_or(records.back().time)) << query;
    EXPECT_EQ(history["records"].get<std::size_t>(), records.size()) << query;
    // The expected columns use the server's from and to, so the check tests only the binning.
    const std::vector<json> expected = expected_columns(records, from, to, span.columns);
    ASSERT_EQ(history["channels"].size(), expected.size()) << query;
    for (std::size_t channel = 0; channel < expected.size(); ++channel) {
      EXPECT_EQ(history["channels"][std::to_string(channel)], expected[channel]) << query;
    }
  }
  // Checks separately that the spike appears as a column maximum in exactly one of the seven
  // columns.
  const json whole = fetch_json(viewer.port(), "/history?recording=1&columns=7");
  int spikes = 0;
  for (const json& column : whole["channels"]["0"]) spikes += column[3].get<double>() == 4321.5;
  EXPECT_EQ(spikes, 1) << whole.dump();
}

TEST(ReviewServer, RefusesBadQueriesWhileTheRecordingBesideItKeepsEveryScan) {
  TempDir dir;
  const std::string data = dir.path("run.dat");
  // The key script types the data path, later the key "1", which /history must report as a mark
  // with text "1", and then "E". The test expects the recording to be ongoing after its first 6 s
  // sleep and ended after the second.
  ServedProgram recorder(CHARTREC_BINARY,
                         {"--display=headless", "--serve=127.0.0.1:0", "--sim=ch0=sine:2:0.3",
                          "--keys={wait 1}{Enter}" + data + "{Enter}{wait 3}1{wait 6}E{wait 60}{Esc}"},
                         dir);
  ASSERT_NE(recorder.port(), 0) << recorder.read_err();
  std::this_thread::sleep_for(6s);
  // Each of these queries must be refused with 400 and a one-line JSON object that carries a
  // string "error". They cover column counts out of range or overflowing, a reversed span,
  // recording numbers that do not exist, times that are not finite numbers, an unknown or repeated
  // key, columns on the CSV path, and a file index on /recordings.
  const char* bad_queries[] = {
      "/history?columns=-5",
      "/history?columns=0",
      "/history?columns=4097",
      "/history?columns=99999999999999999999999",
      "/history?from=20&to=10",
      "/history?recording=9",
      "/history?recording=0",
      "/history?file=3",
      "/history?from=soon",
      "/history?from=inf",
      "/history?to=nan",
      "/history?colour=red",
      "/history?from=1&from=2",
      "/history.csv?columns=10",
      "/recordings?file=0",
  };
  for (const char* query : bad_queries) {
    const Fetched fetched = fetch(recorder.port(), query);
    EXPECT_EQ(fetched.status, 400) << query;
    const json error = json::parse(fetched.body, nullptr, false);
    EXPECT_TRUE(error.contains("error") && error["error"].is_string()) << query << ": " << fetched.body;
    EXPECT_EQ(fetched.body.find('\n'), fetched.body.size() - 1) << query << ": one line";
  }
  const json running = fetch_json(recorder.port(), "/recordings");
  ASSERT_EQ(running["files"].size(), 1u);
  ASSERT_EQ(running["files"][0]["recordings"].size(), 1u);
  EXPECT_TRUE(running["files"][0]["recordings"][0]["ongoing"].get<bool>());
  EXPECT_NE(running["board"].get<std::string>().find("simulated"), std::string::npos) << running.dump();
  const json marked = fetch_json(recorder.port(), "/history?columns=100");
  ASSERT_EQ(marked["marks"].size(), 1u) << marked.dump();
  EXPECT_EQ(marked["marks"][0]["text"], "1");
  EXPECT_EQ(marked["full_scale"]["plus"].get<double>(), 5000.0);

  std::this_thread::sleep_for(6s);  // the recording has ended
  const std::string file = dir.read("run.dat");
  // Every line of the fresh file ends in a newline, so counting newlines counts records. That
  // count must match the server's record count and the scans_total metric, and no scan may be
  // missed.
  const auto records = std::size_t(std::count(file.begin(), file.end(), '\n'));
  ASSERT_GT(records, 50u);
  const json ended = fetch_json(recorder.port(), "/recordings");
  EXPECT_FALSE(ended["files"][0]["recordings"][0]["ongoing"].get<bool>());
  EXPECT_EQ(ended["files"][0]["recordings"][0]["records"].get<std::size_t>(), records);
  const Fetched metrics = fetch(recorder.port(), "/metrics");
  EXPECT_NE(metrics.body.find("\nchartrec_missed_scans_total 0\n"), std::string::npos) << metrics.body;
  EXPECT_NE(metrics.body.find("\nchartrec_scans_total " + std::to_string(records) + "\n"), std::string::npos);
}

TEST(ReviewServer, ServesSeveralFilesAndReadsAReplacedOneAnew) {
  TempDir dir;
  dir.write("a.dat", record_line(0.0, 1.0, std::nullopt) + record_line(0.1, 2.0, std::nullopt));
  dir.write("b.dat", two_recordings());
  ServedProgram viewer(CHARTVIEW_BINARY, {"--serve=127.0.0.1:0", dir.path("a.dat"), dir.path("b.dat")}, dir);
  ASSERT_NE(viewer.port(), 0) << viewer.read_err();
  const json both = fetch_json(viewer.port(), "/recordings");
  ASSERT_EQ(both["files"].size(), 2u);
  EXPECT_EQ(both["files"][0]["name"], dir.path("a.dat"));
  EXPECT_EQ(both["files"][0]["recordings"][0]["records"], 2);
  EXPECT_EQ(both["files"][1]["recordings"].size(), 2u);
  EXPECT_EQ(both["files"][1]["recordings"][1]["channels"], json::array({0}));
  EXPECT_EQ(fetch_json(viewer.port(), "/history?file=1&recording=2&columns=1")["records"], 700);

  // The rename swaps in a different file under the old name, with one two-channel record. The next
  // answer must show 1 record and channel 1's column [0,0,8,8], so the server has to read the file
  // anew rather than keep what it read before.
  dir.write("a.new", record_line(0.0, 7.0, 8.0));
  std::rename(dir.path("a.new").c_str(), dir.path("a.dat").c_str());
  const json replaced = fetch_json(viewer.port(), "/history?file=0");
  EXPECT_EQ(replaced["records"], 1);
  EXPECT_EQ(replaced["channels"]["1"], json::array({json::array({0.0, 0.0, 8.0, 8.0})}));
  // Only the server's known paths answer here; /events gets 404.
  EXPECT_EQ(fetch(viewer.port(), "/events").status, 404);
  viewer.terminate();
  EXPECT_EQ(viewer.wait_for_exit(10s), 0);
}

// A recording whose events file scales channel 0 into bar: its history
// tells the page the unit and how a recorded number becomes one; a plain
// file's tells none.
TEST(ReviewServer, HistoryTellsAScaledChannelsUnit) {
  TempDir dir;
  dir.write("scaled.dat", record_line(0.0, 2500.0, std::nullopt) + record_line(0.1, 2600.0, std::nullopt));
  dir.write("scaled.dat.events",
            R"({"event":"start","time":"2026-03-07T10:00:00.00+00:00","elapsed":0.00,"record":0,"format":1,)"
            R"("program":"chartrec","version":"1.0.0","settings":{"channels":[0],"plot_interval":0.1,)"
            R"("averaging_count":1,"positive_full_scale_mv":5000.000,"negative_full_scale_mv":-5000.000,)"
            R"("vertical_index_mv":1000.000,"horizontal_index":0,"meanings":[{"channel":0,"quantity":"voltage",)"
            R"("unit":"mV","scale":{"unit":"bar","gain":20,"offset":0}}]},"base_address":560,)"
            R"("clock_class":"3.58 MHz","board":"sim","sim":"","data_file":"scaled.dat","data_file_bytes_before":0})"
            "\n");
  dir.write("plain.dat", record_line(0.0, 1.0, std::nullopt));
  ServedProgram viewer(CHARTVIEW_BINARY, {"--serve=127.0.0.1:0", dir.path("scaled.dat"), dir.path("plain.dat")}, dir);
  ASSERT_NE(viewer.port(), 0) << viewer.read_err();
  const json scaled = fetch_json(viewer.port(), "/history?file=0&columns=1");
  // 0.02 is the gain of 20 divided by 1000.
  EXPECT_EQ(scaled["units"], json::parse(R"({"0":{"unit":"bar","per_recorded":0.02,"offset":0}})")) << scaled.dump();
  EXPECT_FALSE(fetch_json(viewer.port(), "/history?file=1").contains("units"));
  viewer.terminate();
  EXPECT_EQ(viewer.wait_for_exit(10s), 0);
}

// A meter's overloads, written in the field's overflow form: a column's
// extreme that is one is null, as in the other answers, and the column says
// on which side they lie.
TEST(ReviewServer, HistoryTellsAnOverloadAsNullWithItsSide) {
  TempDir dir;
  dir.write("ol.dat",
            "    0.00 % 3402.823E+35 \r\n    0.10  -200.000 \r\n    1.00 % 3402.823E+35 \r\n"
            "    2.00 %-3402.823E+35 \r\n    2.10 % 3402.823E+35 \r\n    3.00    12.500 \r\n");
  ServedProgram viewer(CHARTVIEW_BINARY, {"--serve=127.0.0.1:0", dir.path("ol.dat")}, dir);
  ASSERT_NE(viewer.port(), 0) << viewer.read_err();
  // Four columns one second wide. Column 0 holds an overload and -200, so its min is -200 and its
  // max is null "above". Column 1 holds only an overload. Column 2 holds one overload of each
  // sign, hence "both". Column 3 holds only 12.5 and names no side.
  const json history = fetch_json(viewer.port(), "/history?from=0&to=4&columns=4");
  EXPECT_EQ(history["channels"]["0"], json::parse(R"([[0,0.1,-200,null,"above"],[1,1,null,null,"above"],)"
                                                  R"([2,2.1,null,null,"both"],[3,3,12.5,12.5]])"))
      << history.dump();
  viewer.terminate();
  EXPECT_EQ(viewer.wait_for_exit(10s), 0);
}

// A span of more than a million records, taken by a client that reads
// slowly and pauses: the CSV comes whole, in chunks, byte for byte the
// viewer's export of the same span.
TEST(ReviewServer, TheSpansCsvOfAnyLengthComesWholeToASlowReader) {
  TempDir dir;
  // Set before the viewer starts, so the viewer inherits it and keeps its cache inside the test's
  // directory.
  setenv("XDG_CACHE_HOME", dir.path("cache").c_str(), 1);
  std::string text;
  // 1,050,000 records 0.02 s apart reach 20999.98 s. The span 100 to 20100 holds 20000 / 0.02 + 1
  // = 1,000,001 records, which with the header makes the 1,000,002 lines expected below.
  for (int i = 0; i < 1'050'000; ++i) text += record_line(i * 0.02, i % 1000 * 1.5, std::nullopt);
  dir.write("long.dat", text);
  const std::string file = dir.path("long.dat");
  ServedProgram viewer(CHARTVIEW_BINARY, {"--serve=127.0.0.1:0", file}, dir);
  ASSERT_NE(viewer.port(), 0) << viewer.read_err();
  LoopbackClient client(viewer.port(), 8192);
  client.send(get_request("/history.csv?recording=1&from=100&to=20100"));
  const auto end = std::chrono::steady_clock::now() + 120s;
  // The reader pauses 3 s at the 50th read and 10 ms every 200 reads, so the server must keep the
  // answer going while its sending stalls. The loop stops when receive_some returns false or at
  // the 120 s deadline.
  for (int reads = 1; client.receive_some(end); ++reads) {
    if (reads == 50) std::this_thread::sleep_for(3s);
    if (reads % 200 == 0) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(client.status(), 200);
  bool ended = false;
  const std::string csv = client.dechunked_body(ended);
  // ended must come back true, so an answer that stops early fails even if its bytes so far match.
  EXPECT_TRUE(ended);
  const std::string expected =
      command_output(std::string(CHARTVIEW_BINARY) + " --csv=- --recording=1 --from=100 --to=20100 " + file);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 1'000'002);
  // Compared with EXPECT_TRUE so that a failure prints the two sizes, not megabytes of CSV.
  EXPECT_TRUE(csv == expected) << csv.size() << " bytes served, " << expected.size() << " exported";
}

// Another process cuts the recorder's data file short, again and again,
// while the review reads it: the recording goes on, and every request is
// answered or cut off, never the program ended.
TEST(ReviewServer, ARecordingGoesOnThoughItsDataFileIsCutShortWhileItIsReviewed) {
  TempDir dir;
  std::string earlier;
  for (int i = 0; i < 300'000; ++i) earlier += record_line(i * 0.05, i % 700, -(i % 300));
  dir.write("run.dat", earlier);
  const std::string data = dir.path("run.dat");
  ServedProgram recorder(CHARTREC_BINARY,
                         {"--record", "--file=" + data, "--rate=20", "--channels=0,1", "--serve=127.0.0.1:0"}, dir);
  ASSERT_NE(recorder.port(), 0) << recorder.read_err();
  std::atomic<bool> cutting{true};
  // Each pass cuts the file to 1000 bytes, which is not a multiple of the 31-byte two-channel
  // record, so a record is cut in half. After 2 ms it appends the earlier text again, so readers
  // see the file shrink and grow.
  std::thread cutter([&] {
    while (cutting) {
      if (truncate(data.c_str(), 1000) != 0) ADD_FAILURE() << "cannot cut " << data;
      std::this_thread::sleep_for(2ms);
      std::ofstream(data, std::ios::binary | std::ios::app) << earlier;
    }
  });
  const auto until = std::chrono::steady_clock::now() + 8s;
  // The answers are ignored: any answer or cut-off is acceptable, and only the recorder staying
  // alive is checked.
  while (std::chrono::steady_clock::now() < until && recorder.running()) {
    for (const char* path : {"/recordings", "/history?columns=500", "/history.csv?recording=1"}) fetch(recorder.port(), path);
  }
  // The thread is stopped and joined before the asserts, since it refers to data and earlier by
  // reference.
  cutting = false;
  cutter.join();
  ASSERT_TRUE(recorder.running()) << recorder.read_err();
  const Fetched status = fetch(recorder.port(), "/status");
  EXPECT_EQ(status.status, 200);
  EXPECT_NE(status.body.find("\"state\":\"recording\""), std::string::npos) << status.body;
  recorder.terminate();
  EXPECT_EQ(recorder.wait_for_exit(10s), 0) << recorder.read_err();
}

}  // namespace

#endif
