/*
 * Tests for the lab outlet's side of the store: how a span or the recorders' window is turned into
 * a query path, how the store's JSON answers are read into recorders, span columns, marks and
 * alarms, and how CSV lines are joined from an export. The helpers here build the store's answers
 * by hand, so each test states exactly what the store said. The web side's tests check a request's
 * arguments before any question goes out, then drive a StoreReview through its begin, woken and
 * take steps against a port where nothing listens.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "outlets/lab/lab_json.h"
#include "outlets/lab/store_csv.h"
#include "outlets/lab/store_answers.h"
#include "outlets/lab/store_queries.h"
#include "outlets/web/store_review.h"

namespace outlets::lab {
namespace {

// A query's percent-encoding undone, to read what the store is asked.
std::string decoded(const std::string& text) {
  // Each "%XX" becomes the byte with that hex value. A '%' without two characters after it is
  // copied as it stands, and '+' stays '+'.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The check on i + 2 keeps substr from reading past the end for a trailing "%" or "%4".
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The value of one argument of a path's query, decoded.
std::string argument_of(const std::string& path, const std::string& name) {
  // The argument is looked for as "?name=" only when the name comes straight after the '?', else
  // as "&name=". For "/x?start=1&end=2" and "end", the '?' is at 2 and "end" at 11, so "&end=" is
  // found at 10.
  const std::size_t at = path.find((path.find('?') + 1 == path.find(name) ? "?" : "&") + name + "=");
  // This skips the separator, the name and the '='. In the example above, 10 + 3 + 2 = 15, the
  // index of "2".
  const std::size_t start = at + name.size() + 2;
  // With no later '&', find gives npos and substr takes the rest of the path.
  return decoded(path.substr(start, path.find('&', start) - start));
}

// A name with quotes, braces or "or" must stay one string literal inside the selector, so it
// cannot add another series or operator to the query.
TEST(LabStoreQueries, NamesAreQuotedAndEncodedSoThatTheyCannotChangeTheQuery) {
  struct Case {
    const char* name;
    const char* quoted;
  };
  const Case cases[] = {
      {"rig-1", R"("rig-1")"},
      {R"(x"} or vector(1) or {a=")", R"("x\"} or vector(1) or {a=\"")"},
      {R"(back\slash)", R"("back\\slash")"},
      {"two\nlines", R"("two\nlines")"},
  };
  // Quotes, backslashes and newlines are escaped with a backslash inside the double quotes.
  for (const Case& c : cases) EXPECT_EQ(promql_string(c.name), c.quoted) << c.name;

  // Only the unreserved "~_.-", letters and digits stay as they are. 'é' is encoded as its two
  // UTF-8 bytes, and '%' itself becomes "%25".
  EXPECT_EQ(url_encoded("a b&c=d+e%/é~_.-"), "a%20b%26c%3Dd%2Be%25%2F%C3%A9~_.-");

  // The fields are host, file, the window's from and to in seconds, and the number of columns.
  SpanRequest request{R"(rig"1)", "a&b=c.dat", {1000.0, 2000.0}, 10};
  const std::string path = span_columns_path(request);
  // The raw path carries no space, quote or newline: all of them reach the store encoded.
  EXPECT_EQ(path.find_first_of(" \"\n"), std::string::npos) << path;
  // Decoded, the query shows the host escaped as PromQL asks and the file's '&' and '=' kept,
  // because they were encoded only for the URL.
  const std::string query = argument_of(path, "query");
  EXPECT_NE(query.find(R"({__name__=~"chartrec_reading_.+",host="rig\"1",file="a&b=c.dat"}[111112ms])"),
            std::string::npos)
      << query;
  EXPECT_NE(query.find(R"(chartrec_scaled{host="rig\"1",file="a&b=c.dat"}[111112ms])"), std::string::npos) << query;
  // The single aggr_over_time call must carry each rollup that read_span_columns later reads back
  // as a series.
  for (const char* stat : {"aggr_over_time(", "min_over_time", "max_over_time", "tfirst_over_time", "tlast_over_time",
                           "count_over_time"}) {
    EXPECT_NE(query.find(stat), std::string::npos) << stat;
  }
  // The events path is decoded whole. Its start and end are the window's bounds written with three
  // decimals.
  const std::string events = decoded(span_events_path(request));
  EXPECT_NE(events.find(R"(chartrec_mark_mark{host="rig\"1",file="a&b=c.dat"})"), std::string::npos) << events;
  EXPECT_NE(events.find("start=1000.000"), std::string::npos);
  EXPECT_NE(events.find("end=2000.000"), std::string::npos);
}

// The cases include a span of half a second, a span of no width, a single column and fractional
// epoch seconds, so the grid is checked at its edges.
TEST(LabStoreQueries, ColumnsCoverTheWholeSpanAndTheirPointsLieWhereTheyAreAsked) {
  struct Case {
    double from, to;
    int columns;
  };
  const Case cases[] = {{1000.0, 87400.0, 1280}, {1000.0, 1000.5, 1280}, {0.0, 60.0, 3},
                        {5.0, 5.0, 100},       {1765613600.123, 1765700000.987, 1280}, {7.0, 9.0, 1}};
  for (const Case& c : cases) {
    const SpanRequest request{"h", "f", {c.from, c.to}, c.columns};
    // The grid gives an origin in seconds, a step in whole milliseconds and a number of columns.
    const ColumnGrid grid = column_grid(request);
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.to) + " " + std::to_string(c.columns));
    // A scan at the span's first and last instant each lie in a column, of
    // no more than asked, on the store's own grid of whole steps.
    EXPECT_LT(grid.origin, c.from);
    // The columns, laid end to end from the origin, must reach at least the span's end.
    EXPECT_GE(grid.origin + static_cast<double>(grid.columns * grid.step_ms) / 1000.0, c.to);
    EXPECT_LE(grid.columns, c.columns);
    // With one column the origin need not sit on a whole step, so the check is skipped there.
    if (c.columns > 1) {
      EXPECT_EQ(std::llround(grid.origin * 1000.0) % grid.step_ms, 0);
    }
    // The store's points come at the columns' ends, the first and the last
    // as asked.
    const std::string path = span_columns_path(request);
    // The store is asked for points from start to end, one per step.
    const double start = std::stod(argument_of(path, "start"));
    const double end = std::stod(argument_of(path, "end"));
    // Each point marks a column's end. The first point closes column 0, and the last closes the
    // final column.
    EXPECT_EQ(grid.column_ending_at(start), 0);
    EXPECT_EQ(grid.column_ending_at(end), grid.columns - 1);
    EXPECT_EQ(argument_of(path, "step"), std::to_string(grid.step_ms) + "ms");
    // column_ending_at gives -1 for a time that ends no column: the origin itself, or one step
    // past the last point.
    EXPECT_EQ(grid.column_ending_at(grid.origin), -1);
    EXPECT_EQ(grid.column_ending_at(end + static_cast<double>(grid.step_ms) / 1000.0), -1);
  }
}

TEST(LabStoreQueries, RecordersAreAskedOverTheWindowAtItsEnd) {
  // The window runs from 1000 to 87400, so it is 86400 s wide, which is 86400000ms in the query's
  // ranges.
  const std::string path = recorders_path({1000.0, 87400.0});
  // The query is an instant one, asked at the window's end with three decimals.
  EXPECT_EQ(argument_of(path, "time"), "87400.000");
  const std::string query = argument_of(path, "query");
  // Each channel's last value in its unit: the scaled one where the store
  // has it, else the recorded number, in whatever unit it is recorded.
  const std::string rollups = R"(("last_over_time","tfirst_over_time","tlast_over_time","count_over_time"))";
  // The "or" keeps a scaled series where one exists and falls back to the raw readings for the
  // other channels.
  EXPECT_NE(query.find("aggr_over_time(" + rollups + ",chartrec_scaled[86400000ms]) or aggr_over_time(" + rollups +
                       R"(,{__name__=~"chartrec_reading_.+"}[86400000ms]))"),
            std::string::npos)
      << query;
  // Marks are counted over the window, while alarm activity is summed.
  EXPECT_NE(query.find("count_over_time(chartrec_mark_mark[86400000ms])"), std::string::npos) << query;
  EXPECT_NE(query.find("sum_over_time(chartrec_alarm_active[86400000ms])"), std::string::npos) << query;
}

// Builds one vector sample. An empty name leaves out __name__. A stat naming an "_over_time"
// function goes under the label "rollup", and any other, such as "marks", goes under "stat". An
// empty channel leaves out the channel label. `more` is pasted raw into the metric, so it must
// begin with a comma.
std::string sample(const char* name, const char* stat, const char* host, const char* file, const char* channel,
                   const char* value, const char* more = "") {
  std::string metric = std::string(R"({"metric":{)") + (*name ? std::string(R"("__name__":")") + name + "\"," : "") +
                       (std::string(stat).find("_over_time") == std::string::npos ? R"("stat":")" : R"("rollup":")") +
                       stat + R"(","host":")" + host + R"(","file":")" + file + "\"" +
                       (*channel ? std::string(R"(,"channel":")") + channel + "\"" : "") + more + "}";
  // Every sample has the same timestamp. The value is a string, as the store sends it.
  return metric + R"(,"value":[1765700000,")" + value + "\"]}";
}

// Wraps the samples, joined by commas, in a successful vector answer.
std::string vector_answer(const std::vector<std::string>& samples) {
  std::string result;
  for (const std::string& one : samples) result += (result.empty() ? "" : ",") + one;
  return R"({"status":"success","data":{"resultType":"vector","result":[)" + result + "]}}";
}

TEST(LabStoreAnswers, RecordersAreGatheredFromTheirStatsAndSorted) {
  const std::string answer = vector_answer({
      sample("chartrec_reading_mv", "last_over_time", "rig-2", "b.dat", "1", "-2.5"),
      sample("chartrec_reading_mv", "last_over_time", "rig-2", "b.dat", "0", "1234.567", R"(,"unit":"degC")"),
      sample("", "tlast_over_time", "rig-2", "b.dat", "0", "1765699990.5", R"(,"unit":"degC")"),
      sample("", "tlast_over_time", "rig-2", "b.dat", "1", "1765699990.5"),
      sample("", "tfirst_over_time", "rig-2", "b.dat", "0", "1765613600.5", R"(,"unit":"degC")"),
      sample("", "tfirst_over_time", "rig-2", "b.dat", "1", "1765613600.5"),
      sample("", "count_over_time", "rig-2", "b.dat", "0", "8640", R"(,"unit":"degC")"),
      sample("", "count_over_time", "rig-2", "b.dat", "1", "8640"),
      sample("", "marks", "rig-2", "b.dat", "", "3"),
      sample("", "alarms", "rig-2", "b.dat", "", "2"),
      sample("chartrec_reading_mv", "last_over_time", "rig-1", "a.dat", "0", "5"),
      sample("", "count_over_time", "rig-1", "a.dat", "0", "1"),
      sample("", "tlast_over_time", "rig-1", "a.dat", "0", "1765600000"),
      // Marks alone, without readings in the window, make no row.
      sample("", "marks", "rig-3", "c.dat", "", "1"),
  });
  // Rows are gathered per host and file and sorted, so rig-1 comes before rig-2 whatever the order
  // in the answer. rig-3 has only marks and makes no row.
  const std::vector<Recorder> recorders = read_recorders(answer);
  ASSERT_EQ(recorders.size(), 2u);
  EXPECT_EQ(recorders[0].host, "rig-1");
  const Recorder& b = recorders[1];
  EXPECT_EQ(b.file, "b.dat");
  // Channels are sorted as well: "0" comes first although channel 1's last value was given first.
  ASSERT_EQ(b.channels.size(), 2u);
  EXPECT_EQ(b.channels[0].channel, "0");
  EXPECT_EQ(b.channels[0].unit, "degC");
  EXPECT_DOUBLE_EQ(b.channels[0].last, 1234.567);
  EXPECT_DOUBLE_EQ(b.channels[1].last, -2.5);
  EXPECT_DOUBLE_EQ(b.first_scan, 1765613600.5);
  EXPECT_DOUBLE_EQ(b.last_scan, 1765699990.5);
  // Each channel counts 8640 scans, and the recorder shows 8640, not their sum.
  EXPECT_EQ(b.scans, 8640);
  EXPECT_EQ(b.marks, 3);
  EXPECT_EQ(b.alarms, 2);

  // The arguments are the store's URL, the window and "now". rig-2's last scan is 69.5 s before
  // now, and rig-1's is more than a day before.
  const std::string json = recorders_json("http://store:8428", {1765613600.0, 1765700000.0}, 1765700060.0, recorders);
  // A channel with no unit label is written with a null unit.
  EXPECT_NE(json.find(R"("channels":[{"channel":"0","unit":"degC","last":1234.567},{"channel":"1","unit":null,"last":-2.5}])"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("state":"behind")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("state":"stopped")"), std::string::npos) << json;
}

// A meter turned to another range: the store holds the channel's readings
// before and after in two series; its row shows the later one's last value
// in that one's unit, whichever order the store answers in, and counts the
// scans of both.
TEST(LabStoreAnswers, AChannelsLastValueIsThatOfItsLatestMeaningInItsUnit) {
  // The millivolt series has no quantity or unit labels, while the ohm series has both. The two
  // series do not overlap in time: 1765600000 to 1765600050, then 1765600060 to 1765600090.
  const std::vector<std::string> millivolts{
      sample("", "last_over_time", "rig", "a.dat", "0", "1000.5"),
      sample("", "tfirst_over_time", "rig", "a.dat", "0", "1765600000"),
      sample("", "tlast_over_time", "rig", "a.dat", "0", "1765600050"),
      sample("", "count_over_time", "rig", "a.dat", "0", "6")};
  const std::vector<std::string> ohms{
      sample("", "last_over_time", "rig", "a.dat", "0", "47", R"(,"quantity":"resistance","unit":"ohm")"),
      sample("", "tfirst_over_time", "rig", "a.dat", "0", "1765600060", R"(,"quantity":"resistance","unit":"ohm")"),
      sample("", "tlast_over_time", "rig", "a.dat", "0", "1765600090", R"(,"quantity":"resistance","unit":"ohm")"),
      sample("", "count_over_time", "rig", "a.dat", "0", "4", R"(,"quantity":"resistance","unit":"ohm")")};
  // Both orders are tried, so the result cannot depend on which series the store lists first.
  for (const bool ohms_first : {false, true}) {
    std::vector<std::string> samples = ohms_first ? ohms : millivolts;
    for (const std::string& one : ohms_first ? millivolts : ohms) samples.push_back(one);
    const std::vector<Recorder> recorders = read_recorders(vector_answer(samples));
    ASSERT_EQ(recorders.size(), 1u);
    ASSERT_EQ(recorders[0].channels.size(), 1u) << ohms_first;
    EXPECT_EQ(recorders[0].channels[0].unit, "ohm") << ohms_first;
    EXPECT_DOUBLE_EQ(recorders[0].channels[0].last, 47.0) << ohms_first;
    // The scans of both series are added: 6 + 4 = 10.
    EXPECT_EQ(recorders[0].scans, 10) << ohms_first;
    // The first and last scans are taken over both series together.
    EXPECT_DOUBLE_EQ(recorders[0].first_scan, 1765600000.0);
    EXPECT_DOUBLE_EQ(recorders[0].last_scan, 1765600090.0);
  }
}

// These answers in turn are not JSON, have an error status, are a matrix where a vector is wanted,
// have a numeric value, have a non-numeric string, and have no value at all.
TEST(LabStoreAnswers, AnAnswerOfTheWrongShapeIsRefused) {
  const char* answers[] = {
      "not json",
      R"({"status":"error","error":"bad query"})",
      R"({"status":"success","data":{"resultType":"matrix","result":[]}})",
      R"({"status":"success","data":{"resultType":"vector","result":[{"metric":{},"value":[1,2]}]}})",
      R"({"status":"success","data":{"resultType":"vector","result":[{"metric":{},"value":[1,"x"]}]}})",
      R"({"status":"success","data":{"resultType":"vector","result":[{"metric":{}}]}})",
  };
  for (const char* answer : answers) {
    EXPECT_ANY_THROW(read_recorders(answer)) << answer;
  }
  // The values and timestamps have different lengths, so no pairs can be made.
  EXPECT_THROW(read_span_events(R"({"metric":{},"values":[1],"timestamps":[]})", {0, 1}), UnreadableAnswer);
}

// The span's columns are read as the text goes: what is not a matrix of
// [time, "value"] points is refused all the same.
TEST(LabStoreAnswers, ASpanAnswerOfTheWrongShapeIsRefused) {
  // The grid is 10 columns over 1000 to 1100.
  const ColumnGrid grid = column_grid({"h", "f", {1000.0, 1100.0}, 10});
  const auto matrix = [](const std::string& values) {
    return R"({"status":"success","data":{"resultType":"matrix","result":[{"metric":{"rollup":"min_over_time"},"values":[)" +
           values + "]}]}}";
  };
  // After the envelope errors come bad points: an unclosed array, a number for the value, a string
  // for the time, too few or too many members, a non-number, and null.
  const std::string answers[] = {
      "not json",
      R"({"status":"error","error":"bad query"})",
      R"({"status":"success","data":{"resultType":"vector","result":[]}})",
      R"({"status":"success","data":{"resultType":"matrix"}})",
      matrix(R"([1010,"1"],[1020,"1")"),
      matrix(R"([1010,2])"),
      matrix(R"(["1010","2"])"),
      matrix(R"([1010])"),
      matrix(R"([1010,"2",3])"),
      matrix(R"([1010,"x"])"),
      matrix(R"([1010,null])"),
  };
  for (const std::string& answer : answers) {
    EXPECT_THROW(read_span_columns(answer, grid), UnreadableAnswer) << answer;
  }
  // The store's special values NaN and +Inf, an exponent, and a fractional time all read as
  // numbers.
  EXPECT_NO_THROW(read_span_columns(matrix(R"([1010,"NaN"],[1020,"+Inf"],[1030.5,"-2e3"])"), grid));
}

TEST(LabStoreAnswers, ARecorderIsBehindAfterSeveralOfItsIntervalsAndStoppedAfterTenMinutes) {
  Recorder recorder;
  recorder.first_scan = 1000.0;
  recorder.last_scan = 1990.0;
  recorder.scans = 100;  // every 10 s
  struct Case {
    double now;
    RecorderState state;
  };
  // With 100 scans over 990 s, the cases bracket the thresholds. 50 s after the last scan the
  // recorder is still recording, at 60 s it is behind, and it stays behind until 600 s, when it
  // becomes stopped.
  const Case cases[] = {{1990.0, RecorderState::recording}, {2040.0, RecorderState::recording},
                        {2050.0, RecorderState::behind},    {2589.0, RecorderState::behind},
                        {2590.0, RecorderState::stopped}};
  for (const Case& c : cases) EXPECT_EQ(state_of(recorder, c.now), c.state) << c.now;
}

TEST(LabStoreAnswers, SpanColumnsArePlacedByTheirPointsTimeAndIncompleteOnesLeftOut) {
  const SpanRequest request{"h", "f", {1000.0, 1100.0}, 10};
  const ColumnGrid grid = column_grid(request);
  // This is the time at which the given column ends: the origin plus (column + 1) steps, which is
  // where the store puts that column's point.
  const auto at = [&](int column) { return std::to_string(grid.origin + static_cast<double>((column + 1) * grid.step_ms) / 1000.0); };
  const auto series = [&](const char* stat, const char* channel, const std::string& values) {
    const std::string labels = std::string(R"j("rollup":")j") + stat + "\"";
    return std::string(R"({"metric":{)") + labels + R"(,"channel":")" + channel + R"("},"values":[)" + values + "]}";
  };
  const auto point = [&](int column, const char* value) { return "[" + at(column) + ",\"" + value + "\"]"; };
  const std::string answer =
      R"({"status":"success","data":{"resultType":"matrix","result":[)" +
      series("min_over_time", "0", point(0, "-1") + "," + point(9, "4")) + "," +
      series("max_over_time", "0", point(0, "2") + "," + point(9, "4500")) + "," +
      series("tfirst_over_time", "0", point(0, "1000") + "," + point(9, "1095")) + "," +
      series("tlast_over_time", "0", point(0, "1009") + "," + point(9, "1100")) + "," +
      series("count_over_time", "0", point(0, "2") + "," + point(9, "3")) + "," +
      // Channel 1 has a min and max but no times in column 5: left out.
      series("min_over_time", "1", point(5, "7")) + "," + series("max_over_time", "1", point(5, "8")) + "]}}";
  // Columns are found by their points' times, so channel 0 ends up with entries only for columns 0
  // and 9.
  const std::vector<StoreChannel> channels = read_span_columns(answer, grid);
  ASSERT_EQ(channels.size(), 2u);
  ASSERT_EQ(channels[0].columns.size(), 2u);
  EXPECT_EQ(channels[0].columns[0].x, 0);
  EXPECT_EQ(channels[0].columns[1].x, 9);
  EXPECT_DOUBLE_EQ(channels[0].columns[1].high, 4500.0);
  // A column's `last` is the time of its last scan, taken from tlast_over_time, not a reading.
  EXPECT_DOUBLE_EQ(channels[0].columns[1].last, 1100.0);
  // The scans are the sum of the column counts: 2 + 3 = 5.
  EXPECT_EQ(channels[0].scans, 5);
  // Channel 1 is kept as a channel, but its column has no times, so it holds no columns.
  EXPECT_TRUE(channels[1].columns.empty());

  StoreSpan span{request, channels, {}};
  const std::string json = store_history_json(span);
  EXPECT_NE(json.find(R"("span":[1000,1100])"), std::string::npos) << json;
  // Each column is written as [first time, last time, low, high], with the times and values as
  // given.
  EXPECT_NE(json.find(R"("0":[[1000,1009,-1,2],[1095,1100,4,4500]])"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("records":5)"), std::string::npos) << json;
}

// Channel 0 turned from millivolts to ohms within column 4, and back
// within column 7: the store holds one series per meaning, each over its
// own time. Each column holds one meaning only, the changes are told where
// the new series' first scan lies, and the span starts in millivolts.
TEST(LabStoreAnswers, AChangeOfMeaningCutsTheColumnsAndIsToldWhereItFalls) {
  const SpanRequest request{"h", "f", {1000.0, 1100.0}, 10};
  const ColumnGrid grid = column_grid(request);
  const auto at = [&](int column) { return std::to_string(grid.origin + static_cast<double>((column + 1) * grid.step_ms) / 1000.0); };
  struct Column {
    int x;
    const char *first, *last, *low, *high;
  };
  // An empty unit makes the millivolt series with no extra labels. "ohm" adds the quantity and
  // unit labels that set it apart as a second meaning.
  const auto series = [&](const char* unit, const std::vector<Column>& columns) {
    std::string labels;
    if (*unit) labels.append(R"(,"quantity":"resistance","unit":")").append(unit).append("\"");
    std::string text;
    // Writes one series per rollup over the given columns, taking each column's value through
    // value_of.
    const auto stat = [&](const char* rollup, auto value_of) {
      std::string values;
      // Appended piece by piece: GCC 12's optimiser warns of a false
      // overlap in sums of literals and temporaries.
      for (const Column& c : columns) {
        if (!values.empty()) values += ',';
        values.append("[").append(at(c.x)).append(",\"").append(value_of(c)).append("\"]");
      }
      if (!text.empty()) text += ',';
      text.append(R"({"metric":{"rollup":")").append(rollup).append(R"(","channel":"0")").append(labels);
      text.append(R"(},"values":[)").append(values).append("]}");
    };
    stat("min_over_time", [](const Column& c) { return c.low; });
    stat("max_over_time", [](const Column& c) { return c.high; });
    stat("tfirst_over_time", [](const Column& c) { return c.first; });
    stat("tlast_over_time", [](const Column& c) { return c.last; });
    // Every column counts 2 scans, so 7 columns give 14.
    stat("count_over_time", [](const Column&) { return "2"; });
    return text;
  };
  // The ohm series first, as the store may answer in any order.
  const std::string answer =
      R"({"status":"success","data":{"resultType":"matrix","result":[)" +
      series("ohm", {{4, "1045", "1049", "47", "48"}, {5, "1051", "1059", "46", "47"}, {6, "1061", "1068", "45", "47"}}) + "," +
      series("", {{3, "1031", "1039", "990", "1000"}, {4, "1041", "1043", "1000", "1010"},
                  {6, "1069", "1070", "1500", "1600"}, {7, "1071", "1079", "1600", "1700"}}) + "]}}";
  const std::vector<StoreChannel> channels = read_span_columns(answer, grid);
  ASSERT_EQ(channels.size(), 1u);
  const StoreChannel& channel = channels[0];
  // The span begins in the meaning with no unit, the millivolts, because their scans come first
  // (from 1031).
  EXPECT_EQ(channel.unit, "");
  EXPECT_EQ(channel.scans, 14);
  ASSERT_EQ(channel.changes.size(), 2u);
  // A change is placed at the first scan of the series that takes over: 1045 for ohms, and 1069
  // for the return to millivolts.
  EXPECT_DOUBLE_EQ(channel.changes[0].time, 1045.0);
  EXPECT_EQ(channel.changes[0].unit, "ohm");
  EXPECT_DOUBLE_EQ(channel.changes[1].time, 1069.0);
  EXPECT_EQ(channel.changes[1].unit, "");

  const std::string json = store_history_json({request, channels, {}});
  // Columns shared by two meanings are split into one entry per meaning, in time order, so 7
  // entries come from 5 columns.
  EXPECT_NE(json.find(R"("0":[[1031,1039,990,1000],[1041,1043,1000,1010],[1045,1049,47,48],[1051,1059,46,47],)"
                      R"([1061,1068,45,47],[1069,1070,1500,1600],[1071,1079,1600,1700]])"),
            std::string::npos)
      << json;
  EXPECT_EQ(json.find(R"("units")"), std::string::npos) << json;
  // The meaning with no unit is written as "mV" in the list of changes.
  EXPECT_NE(json.find(R"("meaning_changes":[{"channel":0,"elapsed":1045,"unit":"ohm","per_recorded":1,"offset":0},)"
                      R"({"channel":0,"elapsed":1069,"unit":"mV","per_recorded":1,"offset":0}])"),
            std::string::npos)
      << json;
}

TEST(LabStoreAnswers, MarksAndAlarmSpansComeFromTheExportedChanges) {
  // The export answer is one JSON object per line, with times in milliseconds. The marks are given
  // out of time order.
  const std::string answer =
      R"({"metric":{"__name__":"chartrec_mark_mark","host":"h","file":"f"},"values":[2,1],"timestamps":[1050000,1020000]})"
      "\n"
      R"({"metric":{"__name__":"chartrec_alarm_active","channel":"0","kind":"above"},"values":[0,1,0,1],"timestamps":[1005000,1030000,1040000,1090000]})"
      "\n";
  const SpanEvents events = read_span_events(answer, {1000.0, 1100.0});
  ASSERT_EQ(events.marks.size(), 2u);
  // Marks are sorted by time, so mark 1 at 1020 s comes first.
  EXPECT_EQ(events.marks[0].number, 1);
  EXPECT_DOUBLE_EQ(events.marks[0].time, 1020.0);
  // The alarm turns off at 1005, on at 1030, off at 1040 and on at 1090, which makes three spans.
  ASSERT_EQ(events.alarms.size(), 3u);
  // On before the span, off within it.
  EXPECT_DOUBLE_EQ(events.alarms[0].from, 1000.0);
  EXPECT_EQ(events.alarms[0].to, 1005.0);
  EXPECT_DOUBLE_EQ(events.alarms[1].from, 1030.0);
  EXPECT_EQ(events.alarms[1].to, 1040.0);
  // Still on at the span's end.
  EXPECT_EQ(events.alarms[2].to, std::nullopt);
  EXPECT_EQ(events.alarms[2].kind, "above");
}

// A mark's note is its series' label: shown with the mark in the span's
// answer and kept whole in the CSV's mark column, commas and quotes too.
TEST(LabStoreAnswers, AMarksNoteComesFromItsSeriesLabel) {
  const std::string marks =
      R"({"metric":{"__name__":"chartrec_mark_mark","note":"door \"B\", opened"},"values":[2],"timestamps":[1050000]})"
      "\n"
      R"({"metric":{"__name__":"chartrec_mark_mark"},"values":[1],"timestamps":[1020000]})"
      "\n";
  const SpanEvents events = read_span_events(marks, {1000.0, 1100.0});
  ASSERT_EQ(events.marks.size(), 2u);
  // Sorted by time, the mark at 1020 s, which has no note label, comes first.
  EXPECT_EQ(events.marks[0].note, "");
  EXPECT_EQ(events.marks[1].note, R"(door "B", opened)");
  const std::string json = store_history_json({SpanRequest{"h", "f", {1000.0, 1100.0}, 10}, {}, events});
  // A mark without a note has no "note" key. Its text is its number, and "wall" is null.
  EXPECT_NE(json.find(R"({"elapsed":1020,"wall":null,"number":1,"text":"1"})"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("number":2,"text":"2","note":"door \"B\", opened"})"), std::string::npos) << json;

  const std::string scans =
      R"({"metric":{"__name__":"chartrec_reading_mv","channel":"0"},"values":[1,2],"timestamps":[1020000,1050000]})"
      "\n" + marks;
  // Each CSV column is given as channel, metric name and header. The 1020 s scan is 17 minutes
  // after the epoch, which gives 00:17:00.000Z. A noted mark is written as "number: note" and
  // CSV-quoted, with its quotes doubled.
  EXPECT_EQ(csv_lines(scans, {{"0", "chartrec_reading_mv", "ch0_mV"}}),
            "1020,1,1970-01-01T00:17:00.000Z,1\r\n"
            "1050,2,1970-01-01T00:17:30.000Z,\"2: door \"\"B\"\", opened\"\r\n");

  // "noted_marks" is a separate stat, read beside the count of all marks.
  const std::string recorders = vector_answer({
      sample("", "count_over_time", "rig", "a.dat", "0", "10"),
      sample("", "marks", "rig", "a.dat", "", "3"),
      sample("", "noted_marks", "rig", "a.dat", "", "2"),
  });
  const std::vector<Recorder> found = read_recorders(recorders);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(recorders_json("s", {0, 1}, 1, found).find(R"("marks":3,"noted_marks":2)"), std::string::npos);
  // A window of 0 to 1 s gives ranges of 1000ms. Noted marks are those whose note label is not
  // empty.
  EXPECT_NE(argument_of(recorders_path({0, 1}), "query").find(R"(count_over_time(chartrec_mark_mark{note!=""}[1000ms]))"),
            std::string::npos);
}

TEST(LabStoreCsv, ScansAreJoinedByTimeWithTheirMarks) {
  const auto headers = [](const std::vector<CsvColumn>& columns) {
    std::vector<std::string> named;
    for (const CsvColumn& column : columns) named.push_back(column.header);
    return named;
  };
  // Channel "1", given twice, makes one column. The columns are ordered by channel, and without a
  // metric name each is headed in millivolts.
  EXPECT_EQ(headers(read_columns(R"({"status":"success","data":[{"channel":"1"},{"channel":"0"},{"channel":"1"}]})")),
            (std::vector<std::string>{"ch0_mV", "ch1_mV"}));
  EXPECT_THROW(read_columns(R"({"status":"error"})"), UnreadableAnswer);
  // Scaled and non-volt channels, named as a data file's CSV names them.
  EXPECT_EQ(headers(read_columns(
                R"({"status":"success","data":[{"__name__":"chartrec_scaled","channel":"1","unit":"bar"},)"
                R"({"__name__":"chartrec_reading_mv","channel":"1","unit":"bar"},)"
                R"({"__name__":"chartrec_reading_degC","channel":"0","unit":"degC"},)"
                R"({"__name__":"chartrec_scaled","channel":"2","unit":"%"},{"__name__":"chartrec_reading_pct","channel":"2"}]})")),
            (std::vector<std::string>{"ch0_degC", "ch1_mV", "ch1_bar", "ch2_pct", "ch2_pct_scaled"}));
  const std::string answer =
      R"({"metric":{"__name__":"chartrec_reading_mv","channel":"1"},"values":[-2.5,3],"timestamps":[1765700000100,1765700000200]})"
      "\n"
      R"({"metric":{"__name__":"chartrec_reading_mv","channel":"0"},"values":[1234.567],"timestamps":[1765700000200]})"
      "\n"
      // A mark at a scan, and one alone at a time without a scan.
      R"({"metric":{"__name__":"chartrec_mark_mark"},"values":[3,4],"timestamps":[1765700000200,1765700000300]})"
      "\n";
  // There is one row per scan time, with an empty cell where a channel has no reading at that
  // time. The mark at .3 s, which has no scan, makes no row. The times keep only the digits they
  // need.
  EXPECT_EQ(csv_lines(answer, {{"0", "chartrec_reading_mv", "ch0_mV"}, {"1", "chartrec_reading_mv", "ch1_mV"}}),
            "1765700000.1,,-2.5,2025-12-14T08:13:20.100Z,\r\n"
            "1765700000.2,1234.567,3,2025-12-14T08:13:20.200Z,3\r\n");
  // An object without timestamps cannot be joined.
  EXPECT_THROW(csv_lines(R"({"metric":{},"values":[1]})", {{"0", "chartrec_reading_mv", "ch0_mV"}}), UnreadableAnswer);
  // The bounds are in milliseconds, 1765700000000 to 1765703599999, and are written in seconds
  // with three decimals.
  const std::string path = decoded(scans_export_path({"h", "f", {0, 1}, 1}, 1765700000000, 1765703599999));
  EXPECT_NE(path.find("&start=1765700000.000&end=1765703599.999"), std::string::npos) << path;
}

}  // namespace
}  // namespace outlets::lab

namespace outlets::web {
namespace {

TEST(LabStoreReview, QueriesAreCheckedBeforeTheStoreIsAsked) {
  struct Case {
    QueryArguments arguments;
    const char* error;
  };
  // Each case names part of the message that the BadQuery it raises must carry.
  const Case cases[] = {
      {{{"file", "a.dat"}}, "host and file"},
      {{{"host", "h"}, {"file", "f"}, {"host", "g"}}, "host is given twice"},
      {{{"host", "h"}, {"file", "f"}, {"columns", "4097"}}, "columns must be from 1 to 4096"},
      {{{"host", "h"}, {"file", "f"}, {"from", "10"}, {"to", "9"}}, "to must not be before from"},
      {{{"host", "h"}, {"file", "f"}, {"from", "x"}}, "from must be a number"},
      {{{"host", "h"}, {"file", "f"}, {"recording", "1"}}, "unknown argument"},
  };
  for (const Case& c : cases) {
    try {
      // The second argument is "now" in seconds.
      parse_store_history_query(c.arguments, 1e9);
      // This line is reached only if the bad query was accepted.
      ADD_FAILURE() << c.error;
    } catch (const BadQuery& bad) {
      EXPECT_NE(std::string(bad.what()).find(c.error), std::string::npos) << bad.what();
    }
  }
  const lab::SpanRequest request = parse_store_history_query({{"host", "h"}, {"file", "f"}}, 1e9);
  // Without from and to, the window ends at now and starts one day (86400 s) before it.
  EXPECT_EQ(request.window.to, 1e9);
  EXPECT_EQ(request.window.from, 1e9 - 86400);
  EXPECT_EQ(request.columns, default_columns);
  EXPECT_THROW(parse_recorders_query({{"to", "1"}, {"to", "2"}}, 1e9), BadQuery);
}

// The answer to a request as the server has it: at once, or once the
// store's questions wake its connection.
Answer answer_of(StoreReview& review, std::string_view path, const QueryArguments& arguments) {
  // The local's address is the request's key. It only has to stay the same for as long as the wait
  // lasts.
  const int connection = 0;
  if (std::optional<Answer> at_once = review.begin(&connection, path, arguments)) return *at_once;
  pollfd ready{review.questions().ready_descriptor(), POLLIN, 0};
  // Each wait lasts at most 30 s. A timeout or an error ends the loop with a failure.
  while (poll(&ready, 1, 30000) == 1) {
    const StoreQuestions::Woken woken = review.questions().woken();
    if (std::find(woken.requests.begin(), woken.requests.end(), &connection) != woken.requests.end()) {
      return review.take(&connection).value_or(Answer{});
    }
  }
  ADD_FAILURE() << "never woken";
  return {};
}

TEST(LabStoreReview, AStoreThatDoesNotAnswerIsSaidAsTheStoresFault) {
  // Port 1 on loopback: nothing listens, the connection is refused at once.
  StoreReview review("http://127.0.0.1:1", [] { return 1e9; }, std::chrono::seconds(10));
  for (const char* path : {"/recorders", "/history"}) {
    const Answer answer = answer_of(review, path, path == std::string("/history") ?
        QueryArguments{{"host", "h"}, {"file", "f"}} : QueryArguments{});
    // A refused connection is reported as 502, with the store's URL named in the message.
    EXPECT_EQ(answer.status, 502u) << path;
    EXPECT_NE(answer.body.find("the store at http://127.0.0.1:1 does not answer"), std::string::npos) << answer.body;
  }
  // A query without a host fails its check before any question goes out, and it gets 400.
  EXPECT_EQ(answer_of(review, "/history", {{"file", "f"}}).status, 400u);
}

}  // namespace
}  // namespace outlets::web
