#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/option_table.h"
#include "console/types.h"
#include "events/alarm.h"
#include "platform/terminal/chart_choice.h"
#include "outlets/web/serve_address.h"

namespace runner {

using platform::ChartChoice;

enum class DisplayChoice { automatic, window, terminal, headless };
enum class BoardChoice { sim, ports, sigrok };
enum class ClockChoice { real, virtual_time };
// Whether a program talks to the board: one that does not takes no board
// options and is given no ports. A meter talks to it but keeps no data file,
// so that nothing of it is shipped to a store.
enum class BoardUse { board, meter, none };

// How the platform around a program is provided; the programs' own settings
// are options of their own (runner/program_options.h).
struct HostOptions {
  DisplayChoice display = DisplayChoice::automatic;
  ChartChoice chart = ChartChoice::automatic;
  BoardChoice board = BoardChoice::sim;
  std::string sim_wiring;                          // the --sim text, parsed by the runner
  std::string sigrok_device;                       // --board=sigrok:DEVICE, checked for its form
  std::optional<std::string> list_devices;         // --list-devices[=DEVICE]: "" for every driver
  ClockChoice clock = ClockChoice::real;
  std::optional<console::DateTime> virtual_start;  // --clock=virtual:...; none: the default start
  std::optional<std::string> key_script;           // --keys text
  std::string screen_dump;                         // empty: no dump at exit
  bool events_file = true;                         // --events: NAME.events beside a data file NAME
  std::vector<events::AlarmRule> alarms;           // --alarm, each in the order given
  std::optional<outlets::web::ServeAddress> serve;             // --serve: the live web view, none without it
  std::string serve_auth;                          // --serve-auth: file of "user:password"
  std::string ship;                                // --ship: the store's write URL, empty without it
  bool help = false;
  bool version = false;
};

// Which programs take a host option: every one, only those that use the
// board (and so record, and have something live to serve), or only those
// that keep a data file.
enum class HostOptionUse { every_program, board, recording, serving, data_file };

// One row of the host options' table.
struct HostOption {
  HostOptionUse use;
  console::Option option;
};

// The host options, each read into `options`: the one table from which the
// parser and --help work. A new host option is a new row here.
std::vector<HostOption> host_option_table(HostOptions& options);
// The rows a program takes, in the table's order.
std::vector<console::Option> host_options_taken(BoardUse use, HostOptions& options);

// Parses the arguments after the program name; throws UsageError.
HostOptions parse_options(std::span<const std::string_view> arguments, BoardUse use = BoardUse::board);
// The same one argument at a time, the options checked as a whole at the end.
void parse_host_argument(std::string_view text, BoardUse use, HostOptions& options);
void check_host_options(const HostOptions& options);
// A server reachable from other machines is shown only to those who log in:
// throws UsageError when --serve reaches beyond this one without
// --serve-auth, or --serve-auth comes without --serve.
void check_serve_options(const std::optional<outlets::web::ServeAddress>& serve, const std::string& serve_auth);

// A store's write URL for --ship: http:// or https://; throws UsageError.
std::string parse_ship_url(std::string_view value);

// Reads "YYYY-MM-DDTHH:MM:SS.cc" with every field in range; throws UsageError.
console::DateTime parse_date_time(std::string_view text);

// What a program that takes arguments of its own adds to the usage: its
// operands ("FILE") and the lines that describe them and its options.
struct ProgramUsage {
  std::string operands;
  std::string description;
};

// The option list printed by --help: a program with settings options lists
// them first.
std::string usage_text(std::string_view program_name, const ProgramUsage& own = {}, BoardUse use = BoardUse::board,
                       std::string_view settings_usage = {});

// What a usage error prints on standard error: the mistake on one line that
// points to --help, so that the mistake is not lost above the option list.
std::string usage_error_line(std::string_view program_name, std::string_view message);

}  // namespace runner
