/*
 * Reads the chart viewer's command line. take_argument sends each plain word to the data files,
 * and sends each option, by its name before any '=', to a row of argument_table, whose reader
 * parses the value into Arguments or throws console::UsageError. check_arguments then refuses
 * combinations of modes that do not go together. requested_view and requested_selection turn the
 * finished Arguments into the starting view and the CSV selection. Full scales stay in millivolts
 * here and become volts only when the view is built.
 */
#include "chartview/arguments.h"

#include <charconv>
#include <cmath>

#include "chart/grid.h"
#include "chart/millivolts_text.h"
#include "chart/scales.h"
#include "chart/single_precision.h"

namespace chartview {

namespace {

// The recorder's start-up full scales in millivolts, the unit --plus and --minus take; the Scales
// fields are multiplied by 1000 here and divided by 1000 when the view is built.
constexpr double start_up_plus_mv = chart::Scales{}.positive_full_scale * 1000.0;
constexpr double start_up_minus_mv = chart::Scales{}.negative_full_scale * 1000.0;

double number_of(std::string_view name, std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars must use up the whole text, so "12abc" is refused, as are an empty text, a leading
  // '+' (which from_chars does not accept) and a value that is infinite or NaN, such as "inf".
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    throw console::UsageError("option " + std::string(name) + " needs a number, not '" + std::string(text) + "'");
  }
  return value;
}

std::size_t recording_number(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Zero is refused because recordings are numbered from 1; a minus sign, or a number too large
  // for size_t, already fails in from_chars.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value == 0) {
    throw console::UsageError("option --recording needs a recording number from 1, not '" + std::string(text) + "'");
  }
  return value;
}

std::string file_name_of(std::string_view name, std::string_view value) {
  // This catches e.g. --png= with nothing after the equals sign; "-" passes, and the help gives it
  // as standard output.
  if (value.empty()) throw console::UsageError("option " + std::string(name) + " needs a file name");
  return std::string(value);
}

// A store's base URL: http:// or https://, a host, perhaps a port and a
// path, nothing a query could be added to.
std::string store_url_of(std::string_view value) {
  const bool http = value.starts_with("http://") || value.starts_with("https://");
  const std::size_t host = value.find("//") + 2;
  // Blanks, line ends, '?' and '#' are refused anywhere, so the base URL carries no query or
  // fragment; when the scheme test fails, the host test is skipped.
  if (!http || value.size() <= host || value.find_first_of(" \t\r\n?#") != std::string_view::npos) {
    throw console::UsageError("malformed --store '" + std::string(value) + "' (http://HOST:8428)");
  }
  return std::string(value);
}

}  // namespace

std::vector<console::Option> argument_table(Arguments& arguments) {
  using console::OptionValue;
  const chart::Scales start_up;
  // number_into makes a reader for one optional field; the field is held by reference and each
  // name is a string literal, so both outlive the table.
  const auto number_into = [](std::optional<double>& number, std::string_view name) {
    return [&number, name](std::string_view value) { number = number_of(name, value); };
  };
  return {
      {.name = "--follow",
       .value = OptionValue::none,
       .help = "keep reading records as the recorder appends them",
       .read = [&arguments](std::string_view) { arguments.follow = true; }},
      {.name = "--png",
       .argument = "OUT.png",
       .help = "draw the view into a picture, without a display; to standard output when OUT.png is -",
       .read = [&arguments](std::string_view value) { arguments.png = file_name_of("--png", value); }},
      {.name = "--csv",
       .argument = "OUT.csv",
       .help = "write the records as CSV, without a display; to standard output when OUT.csv is -",
       .read = [&arguments](std::string_view value) { arguments.csv = file_name_of("--csv", value); }},
      {.name = "--recording",
       .argument = "N",
       .help = "show recording N, from 1",
       .default_value = "the last",
       .read = [&arguments](std::string_view value) { arguments.recording = recording_number(value); }},
      {.name = "--from",
       .argument = "S",
       .help = "show the times from S seconds",
       .default_value = "the recording's start",
       .read = number_into(arguments.from, "--from")},
      {.name = "--to",
       .argument = "S",
       .help = "show the times to S seconds",
       .default_value = "the recording's end",
       .read = number_into(arguments.to, "--to")},
      {.name = "--plus",
       .argument = "MV",
       .help = "the full scale at the chart's top, in millivolts",
       .default_value = chart::whole_millivolts(start_up.positive_full_scale),
       .read = number_into(arguments.plus, "--plus")},
      {.name = "--minus",
       .argument = "MV",
       .help = "the full scale at the chart's bottom, in millivolts",
       .default_value = chart::whole_millivolts(start_up.negative_full_scale),
       .read = number_into(arguments.minus, "--minus")},
      {.name = "--serve",
       .argument = "[ADDRESS:]PORT",
       .value = OptionValue::optional,
       .help = "serve the files' recordings to a browser instead, read-only, until SIGTERM, SIGINT or SIGHUP (one "
               "or more FILEs)",
       .default_value = "127.0.0.1:8627",
       .read = [&arguments](std::string_view value) { arguments.serve = std::string(value); }},
      {.name = "--serve-auth",
       .argument = "FILE",
       .help = "HTTP Basic credentials, one line user:password, in a file others cannot read; needed to serve "
               "beyond this machine",
       .read = [&arguments](std::string_view value) { arguments.serve_auth = file_name_of("--serve-auth", value); }},
      {.name = "--store",
       .argument = "URL",
       .help = "with --serve, serve the lab's page instead of files: every recorder that shipped to the "
               "time-series store at URL (http://HOST:8428), its readings and its chart",
       .read = [&arguments](std::string_view value) { arguments.store = store_url_of(value); }},
      {.name = "--ship",
       .argument = "URL",
       .help = "ship the files' records, marks and alarms to a time-series store (http://HOST:8428/write), each "
               "from its NAME.ship checkpoint, and exit (one or more FILEs)",
       .read = [&arguments](std::string_view value) { arguments.ship = std::string(value); }},
  };
}

std::string usage_description() {
  // This Arguments is only something for the readers to bind to: the table is used here for its
  // help lines alone.
  Arguments scratch;
  return "Shows a data file of the chart recorder in its chart, whole or zoomed: the\n"
         "last recording of FILE at first. Keys: Left/Right cursor, PgUp/PgDn or\n"
         "Ctrl+Left/Ctrl+Right pan, + and - zoom, Home/End, P/M full scales and V/H grid\n"
         "divisions as in the recorder, A fit the full scales, N/B next and previous\n"
         "recording, ]/[ next and previous mark and W wall-clock times (with an events\n"
         "file beside FILE), E or Esc end.\n"
         "\n" +
         console::option_lines(argument_table(scratch)) + "\n";
}

bool take_argument(Arguments& arguments, std::string_view text) {
  if (!text.starts_with("-")) {
    (arguments.file.empty() ? arguments.file : arguments.more_files.emplace_back()) = std::string(text);
    return true;
  }
  // --from=5 splits into the name --from and the value 5; with no '=' the value is absent, and
  // substr(0, npos) keeps the whole word as the name.
  const std::size_t equals = text.find('=');
  const std::optional<std::string_view> value =
      equals == std::string_view::npos ? std::nullopt : std::optional(text.substr(equals + 1));
  return console::take_option(argument_table(arguments), text.substr(0, equals), value);
}

void check_arguments(const Arguments& arguments) {
  // --store is a mode of its own: it is checked alone and returns early, so the file, full-scale
  // and time checks below never apply to it.
  if (arguments.store) {
    if (!arguments.serve) throw console::UsageError("--store is read by the lab's page: give it with --serve");
    if (!arguments.file.empty()) {
      throw console::UsageError("--store serves the store's recorders: give it without a data file");
    }
    if (arguments.ship || arguments.follow || !arguments.png.empty() || !arguments.csv.empty()) {
      throw console::UsageError("--store serves the lab's page: give it without --ship, --follow, --png or --csv");
    }
    return;
  }
  if (arguments.file.empty()) throw console::UsageError("no data file given");
  // --ship excludes the display, serving and export modes; --serve and --ship are the only modes
  // that let more_files through the next check.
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
  // Unset full scales fall back to the start-up ones before the comparison, so --plus given alone
  // must still be above the start-up minus; the negated > refuses equal values too.
  if (!(plus > minus)) throw console::UsageError("the plus full scale must be above the minus full scale");
  // This check runs only when both ends are given; requested_view checks again once a missing end
  // has been filled from the view.
  if (arguments.from && arguments.to && !(*arguments.to > *arguments.from)) {
    throw console::UsageError("--to must be later than --from");
  }
}

std::vector<std::string> given_files(const Arguments& arguments) {
  // file always comes first, even when empty; outside --store, check_arguments has already refused
  // an empty file.
  std::vector<std::string> files{arguments.file};
  files.insert(files.end(), arguments.more_files.begin(), arguments.more_files.end());
  return files;
}

View requested_view(const record_index::Recordings& recordings, const Arguments& arguments) {
  // starting_view gives the default, and each step below overrides only what its own arguments
  // set.
  View view = starting_view(recordings);
  if (arguments.recording) {
    // Recordings are numbered from 1, so --recording=3 picks index 2 and is refused when the file
    // holds only 2 recordings.
    if (*arguments.recording > recordings.count()) {
      throw console::UsageError("there is no recording " + std::to_string(*arguments.recording) + " in " +
                                arguments.file + " (it holds " + std::to_string(recordings.count()) + ")");
    }
    view.recording = *arguments.recording - 1;
    show_whole(view, recordings[view.recording]);
  }
  if (arguments.from || arguments.to) {
    // Missing ends come from the view as it stands, its start and the time at the last chart
    // column, so --from alone shows from there to the current right edge.
    const double whole_from = view.start;
    const double whole_to = column_time(view, chart::last_chart_column);
    const double from = arguments.from.value_or(whole_from);
    const double to = arguments.to.value_or(whole_to);
    // Checked again because one end may now come from the view: e.g. a --from past the view's
    // right edge with no --to is refused here.
    if (!(to > from)) throw console::UsageError("--to must be later than --from");
    show_times(view, from, to);
  }
  // Millivolts become volts, then the single precision the scales hold; e.g. --plus=500 gives 0.5.
  view.scales.positive_full_scale = chart::to_single(arguments.plus.value_or(start_up_plus_mv) / 1000.0);
  view.scales.negative_full_scale = chart::to_single(arguments.minus.value_or(start_up_minus_mv) / 1000.0);
  return view;
}

record_index::Selection requested_selection(const Arguments& arguments) {
  // Only the recording and the time limits carry over, since the full scales have no say in which
  // records a CSV holds.
  return {arguments.recording, arguments.from, arguments.to};
}

}  // namespace chartview
