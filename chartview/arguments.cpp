#include "chartview/arguments.h"

#include <charconv>
#include <cmath>

#include "chart/grid.h"
#include "chart/scales.h"
#include "chart/single_precision.h"

namespace chartview {

namespace {

constexpr double start_up_plus_mv = chart::Scales{}.positive_full_scale * 1000.0;
constexpr double start_up_minus_mv = chart::Scales{}.negative_full_scale * 1000.0;

double number_of(std::string_view name, std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    throw console::UsageError("option " + std::string(name) + " needs a number, not '" + std::string(text) + "'");
  }
  return value;
}

std::size_t recording_number(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value == 0) {
    throw console::UsageError("option --recording needs a recording number from 1, not '" + std::string(text) + "'");
  }
  return value;
}

std::string file_name_of(std::string_view name, std::string_view value) {
  if (value.empty()) throw console::UsageError("option " + std::string(name) + " needs a file name");
  return std::string(value);
}

}  // namespace

const std::string_view usage_description =
    "Shows a data file of the chart recorder in its chart, whole or zoomed: the\n"
    "last recording of FILE at first. Keys: Left/Right cursor, PgUp/PgDn or\n"
    "Ctrl+Left/Ctrl+Right pan, + and - zoom, Home/End, P/M full scales and V/H grid\n"
    "divisions as in the recorder, A fit the full scales, N/B next and previous\n"
    "recording, ]/[ next and previous mark and W wall-clock times (with an events\n"
    "file beside FILE), E or Esc end.\n"
    "\n"
    "  --follow              keep reading records as the recorder appends them\n"
    "  --png=OUT.png         draw the view into a picture, without a display\n"
    "  --csv=OUT.csv         write the records as CSV, without a display; either\n"
    "                        to standard output when OUT is -\n"
    "  --recording=N         show recording N (from 1; default the last)\n"
    "  --from=S, --to=S      show the times from S to S seconds (default the whole\n"
    "                        recording)\n"
    "  --plus=MV, --minus=MV full scales in millivolts (default 5000 and -5000)\n"
    "  --serve[=[ADDRESS:]PORT]\n"
    "                        serve the files' recordings to a browser instead,\n"
    "                        read-only, on 127.0.0.1:8627 by default, until\n"
    "                        SIGTERM, SIGINT or SIGHUP (one or more FILEs)\n"
    "  --serve-auth=FILE     HTTP Basic credentials, one line user:password, in a\n"
    "                        file others cannot read; needed to serve beyond\n"
    "                        this machine\n"
    "  --ship=URL            ship the files' records, marks and alarms to a\n"
    "                        time-series store (http://HOST:8428/write), each from\n"
    "                        its NAME.ship checkpoint, and exit (one or more FILEs)\n"
    "\n";

bool take_argument(Arguments& arguments, std::string_view text) {
  if (!text.starts_with("-")) {
    (arguments.file.empty() ? arguments.file : arguments.more_files.emplace_back()) = std::string(text);
    return true;
  }
  const std::size_t equals = text.find('=');
  const std::string_view name = text.substr(0, equals);
  const std::string_view value = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
  if (name == "--follow") {
    if (equals != std::string_view::npos) throw console::UsageError("option --follow takes no value");
    arguments.follow = true;
  } else if (name == "--png") {
    arguments.png = file_name_of(name, value);
  } else if (name == "--csv") {
    arguments.csv = file_name_of(name, value);
  } else if (name == "--recording") {
    arguments.recording = recording_number(value);
  } else if (name == "--from") {
    arguments.from = number_of(name, value);
  } else if (name == "--to") {
    arguments.to = number_of(name, value);
  } else if (name == "--plus") {
    arguments.plus = number_of(name, value);
  } else if (name == "--minus") {
    arguments.minus = number_of(name, value);
  } else if (name == "--serve") {
    arguments.serve = std::string(value);
  } else if (name == "--ship") {
    arguments.ship = std::string(value);
  } else if (name == "--serve-auth") {
    arguments.serve_auth = file_name_of(name, value);
  } else {
    return false;
  }
  return true;
}

void check_arguments(const Arguments& arguments) {
  if (arguments.file.empty()) throw console::UsageError("no data file given");
  if (arguments.ship && (arguments.serve || arguments.follow || !arguments.png.empty() || !arguments.csv.empty())) {
    throw console::UsageError("--ship ships the files and exits: give it without --serve, --follow, --png or --csv");
  }
  if (!arguments.serve && !arguments.ship && !arguments.more_files.empty()) {
    throw console::UsageError("one data file only, not also '" + arguments.more_files.front() + "'");
  }
  if (arguments.serve && (!arguments.png.empty() || !arguments.csv.empty())) {
    throw console::UsageError("--serve makes no export: give --png or --csv without it");
  }
  const double plus = arguments.plus.value_or(start_up_plus_mv);
  const double minus = arguments.minus.value_or(start_up_minus_mv);
  if (!(plus > minus)) throw console::UsageError("the plus full scale must be above the minus full scale");
  if (arguments.from && arguments.to && !(*arguments.to > *arguments.from)) {
    throw console::UsageError("--to must be later than --from");
  }
}

std::vector<std::string> given_files(const Arguments& arguments) {
  std::vector<std::string> files{arguments.file};
  files.insert(files.end(), arguments.more_files.begin(), arguments.more_files.end());
  return files;
}

View requested_view(const record_index::Recordings& recordings, const Arguments& arguments) {
  View view = starting_view(recordings);
  if (arguments.recording) {
    if (*arguments.recording > recordings.count()) {
      throw console::UsageError("there is no recording " + std::to_string(*arguments.recording) + " in " +
                                arguments.file + " (it holds " + std::to_string(recordings.count()) + ")");
    }
    view.recording = *arguments.recording - 1;
    show_whole(view, recordings[view.recording]);
  }
  if (arguments.from || arguments.to) {
    const double whole_from = view.start;
    const double whole_to = column_time(view, chart::last_chart_column);
    const double from = arguments.from.value_or(whole_from);
    const double to = arguments.to.value_or(whole_to);
    if (!(to > from)) throw console::UsageError("--to must be later than --from");
    show_times(view, from, to);
  }
  view.scales.positive_full_scale = chart::to_single(arguments.plus.value_or(start_up_plus_mv) / 1000.0);
  view.scales.negative_full_scale = chart::to_single(arguments.minus.value_or(start_up_minus_mv) / 1000.0);
  return view;
}

record_index::Selection requested_selection(const Arguments& arguments) {
  return {arguments.recording, arguments.from, arguments.to};
}

}  // namespace chartview
