#include "runner/options.h"

#include <chrono>

#include "console/usage_error.h"
#include "platform/sigrok/device_choice.h"

namespace runner {
namespace {

constexpr std::string_view date_time_form = "YYYY-MM-DDTHH:MM:SS.cc";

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

void parse_board(std::string_view value, HostOptions& options) {
  options.sigrok_device.clear();
  if (value == "sim") {
    options.board = BoardChoice::sim;
  } else if (value == "ports") {
    options.board = BoardChoice::ports;
  } else if (value.starts_with(sigrok_prefix)) {
    options.board = BoardChoice::sigrok;
    options.sigrok_device = std::string(value.substr(sigrok_prefix.size()));
    platform::parse_device_choice(options.sigrok_device);
  } else {
    throw console::UsageError("unknown board '" + std::string(value) + "' (sim, ports or sigrok:DRIVER[:KEY=VALUE]...)");
  }
}

void parse_clock(std::string_view value, HostOptions& options) {
  if (value == "real") {
    options.clock = ClockChoice::real;
    options.virtual_start.reset();
    return;
  }
  constexpr std::string_view virtual_name = "virtual";
  if (!value.starts_with(virtual_name)) {
    throw console::UsageError("unknown clock '" + std::string(value) + "' (real or virtual[:" +
                     std::string(date_time_form) + "])");
  }
  std::string_view rest = value.substr(virtual_name.size());
  options.clock = ClockChoice::virtual_time;
  options.virtual_start.reset();
  if (rest.empty()) return;
  if (rest.front() != ':') throw console::UsageError("unknown clock '" + std::string(value) + "'");
  options.virtual_start = parse_date_time(rest.substr(1));
}

// A fixed-width field of decimal digits within [low, high].
int digits_field(std::string_view text, std::size_t position, std::size_t width, int low, int high) {
  std::string_view digits = text.substr(position, width);
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') throw console::UsageError("malformed date and time '" + std::string(text) + "'");
    value = value * 10 + (c - '0');
  }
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

Argument split_argument(std::string_view text) {
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, equals), text.substr(equals + 1)};
}

std::string_view required_value(const Argument& argument) {
  if (!argument.value) throw console::UsageError("option " + std::string(argument.name) + " needs a value");
  return *argument.value;
}

bool parse_on_off(std::string_view name, std::string_view value) {
  if (value == "on") return true;
  if (value == "off") return false;
  throw console::UsageError("unknown value '" + std::string(value) + "' for " + std::string(name) + " (on or off)");
}

events::AlarmRule parse_alarm(std::string_view value) {
  const std::optional<events::AlarmRule> rule = events::parse_alarm_rule(value);
  if (!rule) {
    throw console::UsageError("malformed --alarm '" + std::string(value) + "' (CHANNEL:above|below:MILLIVOLTS[:HYSTERESIS])");
  }
  return *rule;
}

bool is_board_option(std::string_view name) {
  return name == "--board" || name == "--sim" || name == "--list-devices";
}

// Events files and alarms belong to the programs that record.
bool is_recording_option(std::string_view name) { return name == "--events" || name == "--alarm" || name == "--ship"; }

// Only the programs that use the board have something live to serve.
bool is_serve_option(std::string_view name) { return name == "--serve" || name == "--serve-auth"; }

// An instrument samples in real time: a virtual clock would race past it.
void check_board_options(const HostOptions& options) {
  if (options.board == BoardChoice::sigrok && options.clock == ClockChoice::virtual_time) {
    throw console::UsageError("--board=sigrok reads an instrument in real time: --clock=virtual is not taken with it");
  }
}

}  // namespace

void parse_host_argument(std::string_view text, BoardUse use, HostOptions& options) {
  Argument argument = split_argument(text);
  const std::string_view name = argument.name;
  if (use == BoardUse::none && is_board_option(name)) {
    throw console::UsageError("option " + std::string(name) + " is not taken: this program uses no board");
  }
  if (use == BoardUse::none && is_recording_option(name)) {
    throw console::UsageError("option " + std::string(name) + " is not taken: this program makes no recordings");
  }
  if (use == BoardUse::none && is_serve_option(name)) {
    throw console::UsageError("option " + std::string(name) + " is not taken: this program has nothing live to serve");
  }
  const bool help = name == "--help" || name == "-h";
  const bool version = name == "--version" || name == "-V";
  if (help || version) {
    if (argument.value) throw console::UsageError("option " + std::string(name) + " takes no value");
    (help ? options.help : options.version) = true;
  } else if (name == "--display") {
    options.display = parse_display(required_value(argument));
  } else if (name == "--chart") {
    options.chart = parse_chart(required_value(argument));
  } else if (name == "--board") {
    parse_board(required_value(argument), options);
  } else if (name == "--list-devices") {
    options.list_devices = std::string(argument.value.value_or(""));
    if (!options.list_devices->empty()) platform::parse_device_choice(*options.list_devices);
  } else if (name == "--sim") {
    options.sim_wiring = std::string(required_value(argument));
  } else if (name == "--clock") {
    parse_clock(required_value(argument), options);
  } else if (name == "--keys") {
    options.key_script = std::string(required_value(argument));
  } else if (name == "--screen-dump") {
    std::string_view file = required_value(argument);
    if (file.empty()) throw console::UsageError("option --screen-dump needs a file name");
    options.screen_dump = std::string(file);
  } else if (name == "--events") {
    options.events_file = parse_on_off(name, required_value(argument));
  } else if (name == "--alarm") {
    options.alarms.push_back(parse_alarm(required_value(argument)));
  } else if (name == "--serve") {
    options.serve = outlets::web::parse_serve_address(argument.value.value_or(""));
  } else if (name == "--ship") {
    options.ship = parse_ship_url(required_value(argument));
  } else if (name == "--serve-auth") {
    std::string_view file = required_value(argument);
    if (file.empty()) throw console::UsageError("option --serve-auth needs a file name");
    options.serve_auth = std::string(file);
  } else {
    throw console::UsageError("unknown option '" + std::string(text) + "'");
  }
}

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
  check_serve_options(options.serve, options.serve_auth);
  check_board_options(options);
}

HostOptions parse_options(std::span<const std::string_view> arguments, BoardUse use) {
  HostOptions options;
  for (std::string_view argument : arguments) parse_host_argument(argument, use, options);
  check_host_options(options);
  return options;
}

console::DateTime parse_date_time(std::string_view text) {
  if (text.size() != date_time_form.size()) {
    throw console::UsageError("malformed date and time '" + std::string(text) + "' (" + std::string(date_time_form) + ")");
  }
  for (std::size_t i = 0; i < date_time_form.size(); ++i) {
    const bool separator = date_time_form[i] == '-' || date_time_form[i] == 'T' || date_time_form[i] == ':' ||
                           date_time_form[i] == '.';
    if (separator && text[i] != date_time_form[i]) {
      throw console::UsageError("malformed date and time '" + std::string(text) + "' (" + std::string(date_time_form) + ")");
    }
  }
  console::DateTime t;
  t.year = digits_field(text, 0, 4, 1980, 2099);
  t.month = digits_field(text, 5, 2, 1, 12);
  t.day = digits_field(text, 8, 2, 1, 31);
  t.hour = digits_field(text, 11, 2, 0, 23);
  t.minute = digits_field(text, 14, 2, 0, 59);
  t.second = digits_field(text, 17, 2, 0, 59);
  t.hundredth = digits_field(text, 20, 2, 0, 99);
  const std::chrono::year_month_day date{std::chrono::year{t.year}, std::chrono::month{unsigned(t.month)},
                                         std::chrono::day{unsigned(t.day)}};
  if (!date.ok()) throw console::UsageError("no such date in '" + std::string(text) + "'");
  return t;
}

std::string usage_text(std::string_view program_name, const ProgramUsage& own, BoardUse use,
                       std::string_view settings_usage) {
  std::string text = "Usage: " + std::string(program_name) + " [OPTION]..." + own.operands + "\n";
  text += own.description;
  if (!settings_usage.empty()) {
    text += "Without the program settings below, the program starts from its start-up\n"
            "values; the other options choose how the machine around it is provided.\n\n";
    text += settings_usage;
    text += "  --options=FILE        more of these options, one per line; a line that\n"
            "                        starts with # is a comment; later options win\n"
            "\nHost options:\n";
  } else {
    text += use == BoardUse::board ? "Options choose how the machine around the program is provided; the program's\n"
                                     "own settings always start from their start-up values.\n"
                                   : "Host options choose how the program is shown and the clock it runs on.\n";
    text += "\n";
  }
  text +=
      "  --display=auto|window|terminal|headless\n"
      "                        how the console is shown (default auto: a window when\n"
      "                        a graphical display is reachable, else the terminal)\n"
      "                        in the terminal, Ctrl+\\ is Ctrl+Break\n"
      "  --chart=auto|sixel|text\n"
      "                        how the terminal shows the chart: a sixel picture, or\n"
      "                        text (braille dots in colour, the text rows as text);\n"
      "                        default auto: sixel where the terminal says it draws\n"
      "                        it, else text\n";
  if (use == BoardUse::board) {
    text +=
        "  --board=sim|ports     simulated board, or real I/O ports (default sim)\n"
        "  --board=sigrok:DRIVER[:KEY=VALUE]...\n"
        "                        an instrument that libsigrok drives, read in place of\n"
        "                        the board: KEY is a scan option (conn, serialcomm), a\n"
        "                        setting the device offers (samplerate, ...) or\n"
        "                        channels=A0,A1 (its analog channels read as channels\n"
        "                        0 and 1; default its first two); e.g. sigrok:demo,\n"
        "                        sigrok:fluke-dmm:conn=/dev/ttyUSB0\n"
        "  --list-devices[=DRIVER[:KEY=VALUE]...]\n"
        "                        list the instruments found, one line each, and exit;\n"
        "                        without a driver, those found with no connection given\n"
        "  --sim=WIRING          the simulated board's wiring, comma-separated key=value:\n"
        "                        base=560, clock=3.58M|895k|224k, ch0=/ch1= dc:V,\n"
        "                        sine|square|triangle:AMP:HZ[:OFFSET] or noise:RMS[:OFFSET],\n"
        "                        noise=COUNTS, din=0|1|toggle:SECONDS,\n"
        "                        busy=normal|stuck|stuck:SECONDS, trace=FILE\n"
        "  --events=on|off       with a data file NAME, what happens during each\n"
        "                        recording goes to NAME.events (default on)\n"
        "  --alarm=CHANNEL:above|below:MILLIVOLTS[:HYSTERESIS]\n"
        "                        an alarm on channel 0 or 1, on beyond the threshold,\n"
        "                        off once back by the hysteresis (default 0); each\n"
        "                        change is an event, and coming on rings the bell;\n"
        "                        may be given more than once\n"
        "  --serve[=[ADDRESS:]PORT]\n"
        "                        serve a live view, /metrics for Prometheus, /status,\n"
        "                        /events and /recording over HTTP (default\n"
        "                        127.0.0.1:8627; port 0 picks a free one)\n"
        "  --serve-auth=FILE     HTTP Basic credentials, one line user:password, in a\n"
        "                        file others cannot read; needed to serve beyond\n"
        "                        loopback\n"
        "  --ship=URL            ship every record, mark and alarm of the data file to\n"
        "                        a time-series store's InfluxDB line protocol URL\n"
        "                        (http://HOST:8428/write), from NAME.ship onwards\n";
  }
  text +=
      "  --clock=real|virtual[:YYYY-MM-DDTHH:MM:SS.cc]\n"
      "                        host clock; virtual time passes only as the program\n"
      "                        waits (default real)\n"
      "  --keys=SCRIPT         keys typed in order: plain characters, {Enter} {Esc}\n"
      "                        {Backspace} {Tab} {Space} {Left} {Right} {Up} {Down}\n"
      "                        {Home} {End} {PgUp} {PgDn} {Insert} {Delete} {F1}..{F12}\n"
      "                        {Ctrl+C} {Ctrl+Break} {Ctrl+Left} {Ctrl+Right}\n"
      "                        {Ctrl+End} {Ctrl+NumLock}, {wait S}, {dump FILE}, {{ for\n"
      "                        a brace; a headless run ends as by Ctrl+Break when they\n"
      "                        run out\n"
      "  --screen-dump=FILE    at exit, write the screen to FILE.txt and FILE.png\n"
      "  -h, --help            show this help and exit\n"
      "  -V, --version         show the version and exit\n"
      "\n"
      "Exit status: 0 normal end, 1 fault report, break or a display that cannot\n"
      "show the chart, 2 usage error or a host that cannot start.\n";
  text += "The keys in each display, the data file and examples: man " + std::string(program_name) + "\n";
  return text;
}

std::string usage_error_line(std::string_view program_name, std::string_view message) {
  const std::string name(program_name);
  return name + ": " + std::string(message) + "; see " + name + " --help\n";
}

}  // namespace runner
