/*
 * Writes the Prometheus text for /metrics into one string: four families under the program's name,
 * then the meter's voltmon families or the recorder's chartrec ones, then the ship's when there is
 * one. A Family writes its HELP and TYPE lines when made and appends each sample after them, so
 * each family's samples must be written before the next Family is made. Most are temporaries that
 * sample in the same statement. Values are written as NaN, +Inf, -Inf or the shortest decimal, and
 * label values are escaped.
 */
#include "outlets/web/metrics_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "events/alarm.h"
#include "json/json_text.h"
#include "outlets/ship/ship_report.h"
#include "outlets/web/channel_units.h"
#include "quantities/channel_meaning.h"

namespace outlets::web {
namespace {

std::string sample_value(double value) {
  // The text format's spellings for values that have no decimal.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  return json::shortest_decimal(value);
}

std::string label_value(std::string_view value) {
  std::string text;
  for (char c : value) {
    // A backslash or quote gets a backslash before it, and a newline becomes \n: a"b reads a\"b.
    if (c == '\\' || c == '"') text += '\\';
    if (c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  return text;
}

std::string label_pair(std::string_view label, std::string_view text) {
  return std::string(label) + "=\"" + label_value(text) + "\"";
}

// One metric family: its HELP and TYPE lines, then its samples.
class Family {
 public:
  Family(std::string& out, std::string_view prefix, std::string_view name, std::string_view type,
         std::string_view help)
      : out_(out), name_(std::string(prefix) + "_" + std::string(name)) {
    out_ += "# HELP " + name_ + " " + std::string(help) + "\n";
    out_ += "# TYPE " + name_ + " " + std::string(type) + "\n";
  }
  void sample(double value) { out_ += name_ + " " + sample_value(value) + "\n"; }
  void sample(std::string_view label, std::string_view label_text, double value) {
    out_ += name_ + "{" + label_pair(label, label_text) + "} " + sample_value(value) + "\n";
  }
  void sample(std::string_view label, std::string_view label_text, std::string_view second,
              std::string_view second_text, double value) {
    out_ += name_ + "{" + label_pair(label, label_text) + "," + label_pair(second, second_text) + "} " +
            sample_value(value) + "\n";
  }

 private:
  // The caller's string that the text is written into; a Family must not outlive it.
  std::string& out_;
  std::string name_;
};

// The value as the data file writes it, to the microvolt, so that the
// sample reads as the record does.
double volts(float millivolts) { return std::round(static_cast<double>(millivolts) * 1000.0) / 1e6; }

// A float's own decimal value, not the binary fraction's long expansion.
double decimal_value(float value) {
  // Round-trips through the shortest text, so that 0.1f samples as 0.1, not 0.10000000149011612.
  // If the text does not parse, the result stays 0.
  const std::string text = json::shortest_decimal(value);
  double result = 0;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

// One sample per channel and kind: on while any alarm of that channel and
// kind is on.
void alarm_metrics(std::string& out, std::string_view prefix, const WatchedProgram& p) {
  // With no alarms the family is left out, HELP and TYPE included.
  if (p.alarms.empty()) return;
  Family family(out, prefix, "alarm_active", "gauge",
                "1 while an alarm on the channel's readings (above or below its threshold) is on, else 0.");
  // Two channels by two kinds: at most four samples.
  for (int channel = 0; channel < 2; ++channel) {
    for (const events::AlarmKind kind : {events::AlarmKind::above, events::AlarmKind::below}) {
      bool watched = false;
      bool active = false;
      for (const WatchedProgram::WatchedAlarm& alarm : p.alarms) {
        if (alarm.rule.channel != channel || alarm.rule.kind != kind) continue;
        watched = true;
        // Alarms of one channel and kind with different thresholds fold into one sample, which is
        // on if any of them is.
        active = active || alarm.active;
      }
      // A channel and kind with no rule gets no sample rather than 0.
      if (!watched) continue;
      family.sample("channel", std::to_string(channel), "kind", events::alarm_kind_name(kind),
                    active ? 1 : 0);
    }
  }
}

void recorder_metrics(std::string& out, const WatchedProgram& p) {
  // chartrec, whatever program_name is.
  const std::string_view prefix = "chartrec";
  Family(out, prefix, "recording", "gauge", "1 while a recording takes scans, else 0.")
      .sample(p.state == events::ProgramState::recording ? 1 : 0);
  // The family is written only when some channel has a reading, and each channel only with its
  // own. volts rounds 1234.5678 mV to 1.234568.
  if (p.millivolts[0] || p.millivolts[1]) {
    Family inputs(out, prefix, "input_volts", "gauge", "Latest reading of each recorded channel, in volts.");
    for (int channel = 0; channel < 2; ++channel) {
      if (const std::optional<float> mv = p.millivolts[channel]) {
        inputs.sample("channel", std::to_string(channel), volts(*mv));
      }
    }
  }
  // input_value also needs settings whose channels have units.
  if (p.settings && has_channel_units(p.settings->channel_on, p.settings->meanings) && (p.millivolts[0] || p.millivolts[1])) {
    Family shown(out, prefix, "input_value", "gauge",
                 "Latest reading of each recorded channel in the unit it is shown in (the unit label).");
    for (std::size_t channel = 0; channel < 2; ++channel) {
      const std::optional<float> mv = p.millivolts[channel];
      // A channel switched off is skipped, even if a reading is left.
      if (!mv || !p.settings->channel_on[channel]) continue;
      const quantities::ChannelMeaning& meaning = p.settings->meanings[channel];
      // The unit's ASCII spelling, as metric labels and the store's tags have it.
      const std::string& unit = meaning.scaling ? meaning.scaling->unit : meaning.unit;
      shown.sample("channel", std::to_string(channel), "unit", unit,
                   quantities::shown_value(meaning, static_cast<double>(*mv)));
    }
  }
  Family(out, prefix, "scans_total", "counter", "Scans taken in the current recording.").sample(double(p.scans));
  Family(out, prefix, "missed_scans_total", "counter",
         "Scans of the current recording taken more than two intervals late (DATA MISSED).")
      .sample(double(p.missed_scans));
  Family(out, prefix, "stale_scans_total", "counter",
         "Scans of the current recording that found no new sample of an instrument and read its latest again.")
      .sample(double(p.stale_scans));
  Family(out, prefix, "marks_total", "counter", "Marks placed in the current recording, from the keys or the page.")
      .sample(double(p.marks));
  // Goes through decimal_value, so an interval held as the float 0.1 samples as 0.1.
  if (p.settings) {
    Family(out, prefix, "scan_interval_seconds", "gauge", "Time from one scan to the next.")
        .sample(decimal_value(p.settings->plot_interval));
  }
  if (p.has_data_file()) {
    Family(out, prefix, "data_file_bytes", "gauge", "Size of the recording's data file.")
        .sample(double(p.data_file_bytes));
  }
  alarm_metrics(out, prefix, p);
}

void meter_metrics(std::string& out, const WatchedProgram& p) {
  const std::string_view prefix = "voltmon";
  std::int64_t readings = 0;
  // Without a reading, only readings_total is written, at 0.
  if (p.reading) {
    const events::MeterReading& r = *p.reading;
    const std::string channel = std::to_string(r.channel);
    Family(out, prefix, "reading_volts", "gauge", "Latest averaged reading, in volts.").sample("channel", channel, decimal_value(r.volts));
    Family(out, prefix, "minimum_volts", "gauge", "Smallest conversion of the latest reading, in volts.")
        .sample("channel", channel, decimal_value(r.minimum_volts));
    Family(out, prefix, "maximum_volts", "gauge", "Largest conversion of the latest reading, in volts.")
        .sample("channel", channel, decimal_value(r.maximum_volts));
    Family(out, prefix, "spread_volts", "gauge", "Maximum minus minimum of the latest reading, in volts.")
        .sample("channel", channel, decimal_value(r.spread_volts));
    readings = r.number;
  }
  Family(out, prefix, "readings_total", "counter", "Readout lines shown since the program started.")
      .sample(double(readings));
}

}  // namespace

std::string metrics_text(const WatchedProgram& program) {
  std::string out;
  // These names take the program's name as prefix, unlike the fixed prefixes further on.
  Family(out, program.program_name, "build_info", "gauge", "The program's version, as a label; always 1.")
      .sample("version", program.version, 1);
  Family(out, program.program_name, "web_events_lost_total", "counter",
         "Events of the program the web server fell too far behind to take; what it shows misses them.")
      .sample(double(program.events_lost));
  Family(out, program.program_name, "web_failed_logins_total", "counter",
         "Requests to the web server whose login was wrong.")
      .sample(double(program.failed_logins));
  Family(out, program.program_name, "web_held_logins_total", "counter",
         "Requests with a login refused unread (429) while their address was held after wrong logins.")
      .sample(double(program.held_logins));
  // Only the name voltmon gets the meter's families; any other name gets the recorder's.
  if (program.program_name == "voltmon") {
    meter_metrics(out, program);
  } else {
    recorder_metrics(out, program);
  }
  // The ship's families come last, after all of the program's.
  if (program.ship) ship::append_ship_metrics(out, *program.ship);
  return out;
}

}  // namespace outlets::web
