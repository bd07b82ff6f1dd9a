/*
 * Presents a ShipStatus three ways: as a JSON object through JsonText, as Prometheus text
 * families, and as a one-line summary. append_family writes each metric with its HELP and TYPE
 * lines and one sample, and puts chartrec_ship_ before its name.
 */
#include "outlets/ship/ship_report.h"

#include <cmath>

namespace outlets::ship {
namespace {

void append_family(std::string& out, std::string_view name, std::string_view type, std::string_view help,
                   double value) {
  const std::string full = "chartrec_ship_" + std::string(name);
  out += "# HELP " + full + " " + std::string(help) + "\n# TYPE " + full + " " + std::string(type) + "\n";
  // Each family has a single sample with no labels, its value written by json::shortest_decimal.
  out += full + " " + json::shortest_decimal(value) + "\n";
}

}  // namespace

void write_ship_json(json::JsonText& json, const ShipStatus& status) {
  json.begin_object();
  json.key("store").string(status.store);
  json.key("file").string(status.file);
  json.key("lag_records").number(status.lag_records);
  json.key("seconds_behind").number(status.seconds_behind);
  json.key("records_shipped").number(status.records_shipped);
  json.key("errors").number(status.errors);
  json.key("skipped_lines").number(status.skipped_lines);
  json.key("last_success");
  // With no success yet, JSON gets a null, while the metrics leave the last_success family out
  // altogether.
  if (status.last_success) {
    json.number(*status.last_success);
  } else {
    json.null();
  }
  json.key("unanswered_seconds").number(status.unanswered_seconds);
  json.key("last_error").string(status.last_error);
  json.end_object();
}

void append_ship_metrics(std::string& out, const ShipStatus& status) {
  // Counts are cast to double because every sample goes through the same numeric writer.
  append_family(out, "lag_records", "gauge", "Records of the data file the store has not acknowledged.",
                static_cast<double>(status.lag_records));
  append_family(out, "lag_seconds", "gauge",
                "Recording time from the last record the store acknowledged to the newest written.",
                status.seconds_behind);
  append_family(out, "records_total", "counter", "Records the store acknowledged since the program started.",
                static_cast<double>(status.records_shipped));
  append_family(out, "errors_total", "counter", "Posts to the store that failed (no answer, 5xx, 429, a refusal).",
                static_cast<double>(status.errors));
  append_family(out, "skipped_lines_total", "counter",
                "Lines passed over: refused by the store as bad (400), or records no recording start times.",
                static_cast<double>(status.skipped_lines));
  append_family(out, "unanswered_seconds", "gauge", "Time since posts to the store began to fail; 0 while it answers.",
                status.unanswered_seconds);
  if (status.last_success) {
    append_family(out, "last_success_timestamp_seconds", "gauge", "When the store last acknowledged records.",
                  *status.last_success);
  }
}

std::string ship_summary(const ShipStatus& status) {
  std::string summary;
  // The prefix appears only while unanswered_seconds is above zero, rounded to whole seconds: 41.6
  // gives "store not answering for 42 s, ".
  if (status.unanswered_seconds > 0) {
    summary = "store not answering for " + std::to_string(std::lround(status.unanswered_seconds)) + " s, ";
  }
  // A lag of zero reads "shipped" even while the store is not answering.
  if (status.lag_records == 0) return summary + "shipped";
  return summary + std::to_string(status.lag_records) + " records to ship";
}

}  // namespace outlets::ship
