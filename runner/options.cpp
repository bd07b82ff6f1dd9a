/*
 * Holds the table of host options, the parsers behind their values, and the checks on how options
 * combine. host_option_table builds one row per option; each row has a read callback that writes
 * into the HostOptions it was built with. takes decides which rows a program of a given BoardUse
 * accepts. parse_host_argument matches one argument against those rows, and check_host_options
 * validates combinations once every argument has been read. usage_text lists the same accepted
 * rows as help, so the help text and the parser cannot drift apart.
 */
#include "runner/options.h"

#include <chrono>

#include "console/pc_keys.h"
#include "console/usage_error.h"
#include "platform/sigrok/device_choice.h"
#include "runner/options_file.h"

namespace runner {
namespace {

// parse_date_time compares the separators of this layout character by character. Each letter marks
// one digit position, so the text must be exactly this long.
constexpr std::string_view date_time_form = "YYYY-MM-DDTHH:MM:SS.cc";

// Only exact, case-sensitive spellings match.
DisplayChoice parse_display(std::string_view value) {
  if (value == "auto") return DisplayChoice::automatic;
  if (value == "window") return DisplayChoice::window;
  if (value == "terminal") return DisplayChoice::terminal;
  if (value == "headless") return DisplayChoice::headless;
  throw console::UsageError("unknown display '" + std::string(value) + "' (auto, window, terminal or headless)");
}

ChartChoice parse_chart(std::string_view value) {
  if (value == "auto") return ChartChoice::automatic;
  if (value == "sixel") return ChartChoice::sixel;
  if (value == "text") return ChartChoice::text;
  throw console::UsageError("unknown chart '" + std::string(value) + "' (auto, sixel or text)");
}

constexpr std::string_view sigrok_prefix = "sigrok:";

// The device is cleared first so that the last --board wins fully: --board=sigrok:demo followed by
// --board=sim leaves no device behind.
void parse_board(std::string_view value, HostOptions& options) {
  options.sigrok_device.clear();
  if (value == "sim") {
    options.board = BoardChoice::sim;
  } else if (value == "ports") {
    options.board = BoardChoice::ports;
  } else if (value.starts_with(sigrok_prefix)) {
    options.board = BoardChoice::sigrok;
    // Everything after the prefix is kept as given: sigrok:fluke-dmm:conn=/dev/ttyUSB0 stores
    // fluke-dmm:conn=/dev/ttyUSB0.
    options.sigrok_device = std::string(value.substr(sigrok_prefix.size()));
    platform::parse_device_choice(options.sigrok_device);
  } else {
    throw console::UsageError("unknown board '" + std::string(value) + "' (sim, ports or sigrok:DRIVER[:KEY=VALUE]...)");
  }
}

// Each --clock resets the virtual start, so a later plain "virtual" does not inherit the start
// time of an earlier one.
void parse_clock(std::string_view value, HostOptions& options) {
  if (value == "real") {
    options.clock = ClockChoice::real;
    options.virtual_start.reset();
    return;
  }
  constexpr std::string_view virtual_name = "virtual";
  // starts_with also lets through text such as "virtualx"; that case is rejected below because
  // what follows "virtual" must begin with ':'.
  if (!value.starts_with(virtual_name)) {
    throw console::UsageError("unknown clock '" + std::string(value) + "' (real or virtual[:" +
                     std::string(date_time_form) + "])");
  }
  std::string_view rest = value.substr(virtual_name.size());
  options.clock = ClockChoice::virtual_time;
  options.virtual_start.reset();
  if (rest.empty()) return;
  if (rest.front() != ':') throw console::UsageError("unknown clock '" + std::string(value) + "'");
  // The colon is dropped, and the rest must match date_time_form exactly.
  options.virtual_start = parse_date_time(rest.substr(1));
}

// A fixed-width field of decimal digits within [low, high].
int digits_field(std::string_view text, std::size_t position, std::size_t width, int low, int high) {
  // parse_date_time has already checked the length, so each field here has its full width. Four
  // digits at most cannot overflow an int.
  std::string_view digits = text.substr(position, width);
  int value = 0;
  for (char c : digits) {
    // Any non-digit is rejected, including a sign or a space.
    if (c < '0' || c > '9') throw console::UsageError("malformed date and time '" + std::string(text) + "'");
    value = value * 10 + (c - '0');
  }
  // The range is checked after all digits are read: a month of "13" passes the digit test but
  // fails here.
  if (value < low || value > high) {
    throw console::UsageError("date or time out of range in '" + std::string(text) + "'");
  }
  return value;
}

// Splits "--name=value"; an option without '=' has no value.
struct Argument {
  std::string_view name;
  std::optional<std::string_view> value;
};

// Only the first '=' splits the argument: "--sim=ch0=dc:5" gives the name --sim and the value
// "ch0=dc:5". "--serve=" gives an empty value, which is not the same as no value.
Argument split_argument(std::string_view text) {
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// Only the exact words on and off are accepted.
bool parse_on_off(std::string_view name, std::string_view value) {
  if (value == "on") return true;
  if (value == "off") return false;
  throw console::UsageError("unknown value '" + std::string(value) + "' for " + std::string(name) + " (on or off)");
}

// parse_alarm_rule reports malformed text as an empty optional, which becomes a usage error here.
events::AlarmRule parse_alarm(std::string_view value) {
  const std::optional<events::AlarmRule> rule = events::parse_alarm_rule(value);
  if (!rule) {
    throw console::UsageError("malformed --alarm '" + std::string(value) + "' (CHANNEL:above|below:MILLIVOLTS[:HYSTERESIS])");
  }
  return *rule;
}

std::string file_name_of(std::string_view name, std::string_view value) {
  // An empty value, as in "--screen-dump=", is refused here instead of becoming a file with no
  // name.
  if (value.empty()) throw console::UsageError("option " + std::string(name) + " needs a file name");
  return std::string(value);
}

// A default-constructed ServeAddress supplies the address and port shown as the help default for
// --serve, in the form address:port.
std::string default_serve_address() {
  const outlets::web::ServeAddress address;
  return address.address + ":" + std::to_string(address.port);
}

// An instrument samples in real time: a virtual clock would race past it.
void check_board_options(const HostOptions& options) {
  if (options.board == BoardChoice::sigrok && options.clock == ClockChoice::virtual_time) {
    throw console::UsageError("--board=sigrok reads an instrument in real time: --clock=virtual is not taken with it");
  }
}

// Options for every program are always taken, and data-file options only with BoardUse::board.
// Board, recording and serving options are taken by any use except none, so a BoardUse::none
// program takes only the every_program rows.
bool takes(BoardUse use, HostOptionUse option_use) {
  switch (option_use) {
    case HostOptionUse::every_program: return true;
    case HostOptionUse::data_file: return use == BoardUse::board;
    case HostOptionUse::board:
    case HostOptionUse::recording:
    case HostOptionUse::serving: break;
  }
  return use != BoardUse::none;
}

// Why a program without the board does not take an option that needs it.
std::string_view not_taken_reason(HostOptionUse option_use) {
  // every_program never reaches here, because takes always accepts it; the empty view is only a
  // fallback.
  switch (option_use) {
    case HostOptionUse::board: return "this program uses no board";
    case HostOptionUse::recording: return "this program makes no recordings";
    case HostOptionUse::serving: return "this program has nothing live to serve";
    case HostOptionUse::data_file: return "this program keeps no data file";
    case HostOptionUse::every_program: break;
  }
  return {};
}

}  // namespace

// Every read callback captures o by reference, so the rows are valid only while o lives, and a new
// table is built for each HostOptions. Both --board rows share read_board; they are separate only
// so that help can describe each form.
std::vector<HostOption> host_option_table(HostOptions& o) {
  using console::OptionValue;
  using enum HostOptionUse;
  // The value passed to the callback is ignored, so the callback only sets the bool.
  const auto flag = [](bool& set) { return [&set](std::string_view) { set = true; }; };
  const auto read_board = [&o](std::string_view value) { parse_board(value, o); };
  return {
      {every_program,
       {.name = "--display",
        .argument = "auto|window|terminal|headless",
        .help = "how the console is shown; in the terminal, Ctrl+\\ is Ctrl+Break",
        .default_value = "auto: a window when a graphical display is reachable, else the terminal",
        .read = [&o](std::string_view value) { o.display = parse_display(value); }}},
      {every_program,
       {.name = "--chart",
        .argument = "auto|sixel|text",
        .help = "how the terminal shows the chart: a sixel picture, or text (braille dots in colour, the text rows "
                "as text)",
        .default_value = "auto: sixel where the terminal says it draws it, else text",
        .read = [&o](std::string_view value) { o.chart = parse_chart(value); }}},
      {board,
       {.name = "--board",
        .argument = "sim|ports",
        .help = "simulated board, or real I/O ports",
        .default_value = "sim",
        .read = read_board}},
      {board,
       {.name = "--board",
        .argument = "sigrok:DRIVER[:KEY=VALUE]...",
        .help = "an instrument that libsigrok drives, read in place of the board: KEY is a scan option (conn, "
                "serialcomm), a setting the device offers (samplerate, ...) or channels=A0,A1 (its analog channels "
                "read as channels 0 and 1; default its first two); e.g. sigrok:demo, "
                "sigrok:fluke-dmm:conn=/dev/ttyUSB0",
        .read = read_board}},
      {board,
       {.name = "--list-devices",
        .argument = "DRIVER[:KEY=VALUE]...",
        .value = OptionValue::optional,
        .help = "list the instruments found, one line each, and exit; without a driver, those found with no "
                "connection given",
        .read =
            [&o](std::string_view value) {
              o.list_devices = std::string(value);
              // A driver given after the option is checked here; the bare option, with no driver,
              // skips the check.
              if (!value.empty()) platform::parse_device_choice(value);
            }}},
      {board,
       {.name = "--sim",
        .argument = "WIRING",
        .help = "the simulated board's wiring, comma-separated key=value: base=560, clock=3.58M|895k|224k, ch0=/ch1= "
                "dc:V, sine|square|triangle:AMP:HZ[:OFFSET] or noise:RMS[:OFFSET], noise=COUNTS, "
                "din=0|1|toggle:SECONDS, busy=normal|stuck|stuck:SECONDS, trace=FILE",
        .read = [&o](std::string_view value) { o.sim_wiring = std::string(value); }}},
      {recording,
       {.name = "--events",
        .argument = "on|off",
        .help = "with a data file NAME, what happens during each recording goes to NAME.events",
        .default_value = "on",
        .read = [&o](std::string_view value) { o.events_file = parse_on_off("--events", value); }}},
      {recording,
       {.name = "--alarm",
        .argument = "CHANNEL:above|below:MILLIVOLTS[:HYSTERESIS]",
        .help = "an alarm on channel 0 or 1, on beyond the threshold, off once back by the hysteresis (default 0); "
                "each change is an event, and coming on rings the bell; may be given more than once",
        .read = [&o](std::string_view value) { o.alarms.push_back(parse_alarm(value)); }}},
      {HostOptionUse::data_file,
       {.name = "--ship",
        .argument = "URL",
        .help = "ship every record, mark and alarm of the data file to a time-series store's InfluxDB line protocol "
                "URL (http://HOST:8428/write), from NAME.ship onwards",
        .read = [&o](std::string_view value) { o.ship = parse_ship_url(value); }}},
      {serving,
       {.name = "--serve",
        .argument = "[ADDRESS:]PORT",
        .value = OptionValue::optional,
        .help = "serve a live view, /metrics for Prometheus, /status, /events and /recording over HTTP; port 0 "
                "picks a free one",
        .default_value = default_serve_address(),
        .read = [&o](std::string_view value) { o.serve = outlets::web::parse_serve_address(value); }}},
      {serving,
       {.name = "--serve-auth",
        .argument = "FILE",
        .help = "HTTP Basic credentials, one line user:password, in a file others cannot read; needed to serve "
                "beyond loopback",
        .read = [&o](std::string_view value) { o.serve_auth = file_name_of("--serve-auth", value); }}},
      {every_program,
       {.name = "--clock",
        .argument = "real|virtual[:YYYY-MM-DDTHH:MM:SS.cc]",
        .help = "host clock; virtual time passes only as the program waits",
        .default_value = "real",
        .read = [&o](std::string_view value) { parse_clock(value, o); }}},
      {every_program,
       {.name = "--keys",
        .argument = "SCRIPT",
        .help = "keys typed in order: plain characters, " + console::key_names_text() +
                "; {wait S}, {dump FILE}, {{ for a brace; a headless run ends as by Ctrl+Break when they run out",
        .read = [&o](std::string_view value) { o.key_script = std::string(value); }}},
      {every_program,
       {.name = "--screen-dump",
        .argument = "FILE",
        .help = "at exit, write the screen to FILE.txt and FILE.png",
        .read = [&o](std::string_view value) { o.screen_dump = file_name_of("--screen-dump", value); }}},
      {every_program,
       {.name = "--help",
        .value = OptionValue::none,
        .help = "show this help and exit",
        .read = flag(o.help),
        .short_name = "-h"}},
      {every_program,
       {.name = "--version",
        .value = OptionValue::none,
        .help = "show the version and exit",
        .read = flag(o.version),
        .short_name = "-V"}},
  };
}

// The options are moved out of the table, but their callbacks still write into options, which must
// outlive the result.
std::vector<console::Option> host_options_taken(BoardUse use, HostOptions& options) {
  std::vector<console::Option> taken;
  for (HostOption& row : host_option_table(options)) {
    if (takes(use, row.use)) taken.push_back(std::move(row.option));
  }
  return taken;
}

// The table is rebuilt for every argument. A matching name among the rows this program does not
// take produces that row's reason instead of "unknown option": for example, --serve in a program
// with BoardUse::none is told the program has nothing live to serve.
void parse_host_argument(std::string_view text, BoardUse use, HostOptions& options) {
  const Argument argument = split_argument(text);
  std::vector<console::Option> taken;
  for (HostOption& row : host_option_table(options)) {
    if (takes(use, row.use)) {
      taken.push_back(std::move(row.option));
    } else if (row.option.name == argument.name) {
      throw console::UsageError("option " + std::string(argument.name) + " is not taken: " +
                                std::string(not_taken_reason(row.use)));
    }
  }
  // take_option reports false when no taken option has this name.
  if (!console::take_option(taken, argument.name, argument.value)) {
    throw console::UsageError("unknown option '" + std::string(text) + "'");
  }
}

// Credentials without --serve are refused. A loopback address needs none, and any other address
// needs a file.
void check_serve_options(const std::optional<outlets::web::ServeAddress>& serve, const std::string& serve_auth) {
  if (!serve) {
    if (!serve_auth.empty()) throw console::UsageError("option --serve-auth needs --serve");
    return;
  }
  if (!serve->loopback && serve_auth.empty()) {
    throw console::UsageError("--serve=" + serve->address + " reaches beyond this machine: give --serve-auth=FILE");
  }
}

std::string parse_ship_url(std::string_view value) {
  if (!(value.starts_with("http://") || value.starts_with("https://")) || value.find_first_of(" \t\r\n") != value.npos) {
    throw console::UsageError("malformed --ship '" + std::string(value) + "' (http://HOST:PORT/write)");
  }
  return std::string(value);
}

void check_host_options(const HostOptions& options) {
  // A record's wall-clock time comes from its recording's start in the events file.
  if (!options.ship.empty() && !options.events_file) throw console::UsageError("--ship needs --events=on");
  // The ship check runs first, then the serve check, then the board check, so the first failing
  // check is the one reported.
  check_serve_options(options.serve, options.serve_auth);
  check_board_options(options);
}

// Unlike parse_command_line, this reads no options files and lets no program claim arguments;
// every argument must be a host option.
HostOptions parse_options(std::span<const std::string_view> arguments, BoardUse use) {
  HostOptions options;
  for (std::string_view argument : arguments) parse_host_argument(argument, use, options);
  check_host_options(options);
  return options;
}

console::DateTime parse_date_time(std::string_view text) {
  // The length is checked first so that the fixed offsets used below always stay inside the text.
  if (text.size() != date_time_form.size()) {
    throw console::UsageError("malformed date and time '" + std::string(text) + "' (" + std::string(date_time_form) + ")");
  }
  for (std::size_t i = 0; i < date_time_form.size(); ++i) {
    // Only separator positions are compared here; the digit positions are left to digits_field.
    const bool separator = date_time_form[i] == '-' || date_time_form[i] == 'T' || date_time_form[i] == ':' ||
                           date_time_form[i] == '.';
    if (separator && text[i] != date_time_form[i]) {
      throw console::UsageError("malformed date and time '" + std::string(text) + "' (" + std::string(date_time_form) + ")");
    }
  }
  console::DateTime t;
  // The offsets follow the form: the year is at 0 to 3, the month at 5, the day at 8, the hour at
  // 11, the minute at 14, the second at 17 and the hundredth at 20.
  t.year = digits_field(text, 0, 4, 1980, 2099);
  t.month = digits_field(text, 5, 2, 1, 12);
  t.day = digits_field(text, 8, 2, 1, 31);
  t.hour = digits_field(text, 11, 2, 0, 23);
  t.minute = digits_field(text, 14, 2, 0, 59);
  t.second = digits_field(text, 17, 2, 0, 59);
  t.hundredth = digits_field(text, 20, 2, 0, 99);
  // Field ranges alone accept day 31 in a 30-day month and day 29 in February of a non-leap year;
  // year_month_day::ok rejects both.
  const std::chrono::year_month_day date{std::chrono::year{t.year}, std::chrono::month{unsigned(t.month)},
                                         std::chrono::day{unsigned(t.day)}};
  if (!date.ok()) throw console::UsageError("no such date in '" + std::string(text) + "'");
  return t;
}

std::string usage_text(std::string_view program_name, const ProgramUsage& own, BoardUse use,
                       std::string_view settings_usage) {
  // own.operands is appended directly, with no separator of its own.
  std::string text = "Usage: " + std::string(program_name) + " [OPTION]..." + own.operands + "\n";
  text += own.description;
  // When the program has settings, they come first, then the options-file option, then the host
  // options under their own heading.
  if (!settings_usage.empty()) {
    text += "Without the program settings below, the program starts from its start-up\n"
            "values; the other options choose how the machine around it is provided.\n\n";
    text += settings_usage;
    // A one-element span over the single options-file option lets option_lines format it like any
    // other list.
    text += console::option_lines(std::span(&options_file_option(), 1));
    text += "\nHost options:\n";
  } else {
    text += use != BoardUse::none ? "Options choose how the machine around the program is provided; the program's\n"
                                     "own settings always start from their start-up values.\n"
                                   : "Host options choose how the program is shown and the clock it runs on.\n";
    text += "\n";
  }
  // The scratch options exist only so the table can be built; no read callback runs while help is
  // produced.
  HostOptions scratch;
  text += console::option_lines(host_options_taken(use, scratch));
  text +=
      "\n"
      "Exit status: 0 normal end, 1 fault report, break or a display that cannot\n"
      "show the chart, 2 usage error or a host that cannot start.\n";
  text += "The keys in each display, the data file and examples: man " + std::string(program_name) + "\n";
  return text;
}

// A program named cv with the message "x" gives "cv: x; see cv --help" and a newline.
std::string usage_error_line(std::string_view program_name, std::string_view message) {
  const std::string name(program_name);
  return name + ": " + std::string(message) + "; see " + name + " --help\n";
}

}  // namespace runner
