#include "runner/app.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "runner/command_line.h"
#include "runner/display_back_ends.h"
#include "platform/error_line.h"
#include "platform/signals/signal_action.h"
#include "platform/headless/key_script.h"
#include "platform/ports/linux_ports.h"
#include "runner/options.h"
#include "platform/files/posix_file_system.h"
#include "runner/program_listeners.h"
#include "platform/picture/psf_font.h"
#include "platform/clocks/real_clock.h"
#include "platform/picture/screen_dump.h"
#include "platform/sim/sim_board.h"
#include "platform/sim/sim_wiring.h"
#include "platform/sigrok/sigrok_input.h"
#include "platform/signals/termination.h"
#include "console/usage_error.h"
#include "platform/host_unavailable.h"
#include "platform/clocks/virtual_clock.h"
#include "outlets/web/web_server.h"
#include "outlets/ship/ship_report.h"
#include "runner/shipping.h"
#include "platform/files/record_files.h"

namespace runner {
namespace {

// The command line, checked whole before anything starts.
struct CommandLine {
  HostOptions options;
  platform::SimWiring wiring;
  std::vector<platform::ScriptItem> key_script;
};

CommandLine read_command_line(int argc, char** argv, const ProgramInfo& program) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine line;
  line.options = parse_command_line(arguments, program.board_use(), program.options);
  line.wiring = platform::parse_sim_wiring(line.options.sim_wiring);
  line.key_script = platform::parse_key_script(line.options.key_script.value_or(""));
  return line;
}

std::unique_ptr<platform::HostClock> make_clock(const HostOptions& options) {
  if (options.clock == ClockChoice::real) return std::make_unique<platform::RealClock>();
  return std::make_unique<platform::VirtualClock>(options.virtual_start.value_or(platform::VirtualClock::default_start));
}

// What a program that uses the board reads: the board on its ports, or an
// instrument in its place (the ports then an empty bus).
struct ProgramInput {
  std::unique_ptr<board::PortIo> ports;
  std::unique_ptr<board::Instrument> instrument;
};

// The ports or the instrument, opened only for a program that uses the board.
ProgramInput make_input(const ProgramInfo& program, const CommandLine& line, platform::HostClock& clock) {
  if (program.board_use() == BoardUse::none) return {};
  switch (line.options.board) {
    case BoardChoice::sim: return {std::make_unique<platform::SimBoard>(line.wiring, clock), nullptr};
    case BoardChoice::ports: return {platform::open_linux_ports(), nullptr};
    case BoardChoice::sigrok:
      return {std::make_unique<board::EmptyBus>(),
              platform::open_sigrok_instrument(platform::parse_device_choice(line.options.sigrok_device))};
  }
  return {};
}

std::string_view board_name(BoardChoice board) {
  switch (board) {
    case BoardChoice::sim: return "sim";
    case BoardChoice::ports: return "ports";
    case BoardChoice::sigrok: return "sigrok";
  }
  return "";
}

// What the events file says of the machine a recording runs on.
event_lines::MachineFacts machine_facts(const CommandLine& line, const std::string& program_name) {
  const bool sim = line.options.board == BoardChoice::sim;
  return {program_name, MODEL627_VERSION, std::string(board_name(line.options.board)),
          sim ? line.options.sim_wiring : "", line.options.sigrok_device};
}

void call_body(const ProgramInfo& program, console::Console& console, const ProgramInput& input,
               events::ProgramEvents& listeners) {
  if (const auto* board_program = std::get_if<BoardProgram>(&program.body)) {
    (*board_program)(console, *input.ports, listeners, input.instrument.get());
  } else {
    std::get<ConsoleProgram>(program.body)(console);
  }
}

// How the body ended: its exit status and, unless it ended normally, why.
struct BodyEnd {
  int status = 0;
  std::string why;
};

// The screen's last row that holds text, without the blanks around it.
std::string last_text_row(const console::Screen& screen) {
  for (int row = screen.rows(); row >= 1; --row) {
    std::string text;
    for (int column = 1; column <= console::Screen::columns; ++column) {
      text += console::cp437_to_utf8(screen.cell(row, column).character);
    }
    const std::size_t first = text.find_first_not_of(" \0");
    if (first != std::string::npos) return text.substr(first, text.find_last_not_of(" \0") - first + 1);
  }
  return {};
}

// A break asked for by a signal, by the display itself, or typed.
std::string break_cause(const StartedDisplay& display, events::EndCause cause) {
  if (cause == events::EndCause::signal) return "a termination signal (SIGTERM, SIGHUP or SIGINT) ended it";
  if (const char* own = display.own_end_request()) return own;
  return "Ctrl+Break ended it";
}

// An unattended run asked to stop by a termination signal ends as its exit
// key ends it: the files closed whole, status 0.
BodyEnd end_as_asked(console::Console& console) {
  try {
    console.end_program();
  } catch (const console::ProgramEnd&) {
    return {};
  } catch (const console::Fault& fault) {
    return {1, fault.message()};
  }
  return {1, "it stopped before its end"};
}

// The program body and its three ways of ending, each told to the listeners
// as the program's end (its cause as a recording's end tells it) before the
// report that may wait for a key.
BodyEnd run_body(const ProgramInfo& program, console::Console& console, const ProgramInput& input,
                 ProgramListeners& listeners, const StartedDisplay& display) {
  const auto ended = [&listeners](events::RecordingEnd how) {
    listeners.events().tell(events::ProgramEnd{std::move(how)});
  };
  try {
    call_body(program, console, input, listeners.events());
  } catch (const console::ProgramEnd& end) {
    ended({events::EndCause::exit_key, ""});
    if (end.outcome() == console::ProgramOutcome::success) return {};
    return {1, "it ended with \"" + last_text_row(console.screen()) + "\""};
  } catch (const console::Fault& fault) {
    ended({events::EndCause::fault, fault.message()});
    console.report_fault(fault.message());
    return {1, fault.message()};
  } catch (const console::UserBreak&) {
    const events::EndCause cause = listeners.cause_of(events::EndCause::user_break);
    ended({cause, ""});
    if (display.unattended && cause == events::EndCause::signal) return end_as_asked(console);
    std::string why = break_cause(display, cause);
    console.report_break();
    return {1, why};
  }
  return {1, "it stopped before its end"};
}

// Whether the program's own options start it without its menu.
bool starts_at_once(const ProgramInfo& program) {
  return program.options.starts_at_once && program.options.starts_at_once();
}

// Nobody types in a headless run: without keys to type, only a program that
// starts at once has anything to do. Throws console::UsageError.
void check_someone_types(const HostOptions& options, const ProgramInfo& program) {
  if (options.display != DisplayChoice::headless || options.key_script || starts_at_once(program)) return;
  const std::string or_start = program.options.starts_at_once ? ", or an option that starts without the menu" : "";
  throw console::UsageError("--display=headless needs --keys=SCRIPT, the keys to type" + or_start +
                            ": nobody types in a headless run");
}

// The live web view, when asked for; it listens before the display starts, so
// that an address in use or a bad credentials file ends the program at once.
// Its review reads the recorder's data file through the files given.
std::unique_ptr<outlets::web::WebServer> start_web_server(const HostOptions& options, const std::string& program_name,
                                                          platform::RecordFiles& record_files,
                                                          const outlets::ship::Shipper* shipper) {
  if (!options.serve) return nullptr;
  try {
    outlets::web::ServerSettings settings;
    settings.address = *options.serve;
    settings.program_name = program_name;
    settings.version = MODEL627_VERSION;
    settings.alarms = options.alarms;
    settings.files = &record_files;
    if (shipper) settings.ship_status = [shipper] { return shipper->status(); };
    if (!options.serve_auth.empty()) settings.credentials = outlets::web::load_credentials(options.serve_auth);
    return std::make_unique<outlets::web::WebServer>(settings);
  } catch (const std::runtime_error& error) {
    throw platform::HostUnavailable(error.what());
  }
}

void write_final_dump(const std::string& file, const console::Console& console, const console::GlyphSource& glyphs,
                      std::string_view program_name) {
  try {
    platform::write_screen_dump(console.final_screen(), glyphs, file);
  } catch (const std::exception& error) {
    platform::print_error_line(program_name, error.what());
  }
}

int run_on_host(const CommandLine& line, const ProgramInfo& program) {
  const std::string& name = program.identity.name;
  std::unique_ptr<platform::HostClock> clock = make_clock(line.options);
  // Real ports give up root before anything else is opened or started; an
  // instrument is found and set up before the display starts, so that a
  // device that is missing or refuses its settings is told on one line.
  const ProgramInput input = make_input(program, line, *clock);
  const platform::PsfGlyphSource glyphs = platform::load_pc_glyphs();
  platform::RecordFiles record_files;
  const std::unique_ptr<outlets::ship::Shipper> shipper = start_shipper(line.options, name, record_files);
  const std::unique_ptr<outlets::web::WebServer> web_server =
      start_web_server(line.options, name, record_files, shipper.get());
  DisplayContext context{*clock, glyphs, name, line.key_script, platform::termination_requested(), line.options.chart,
                         starts_at_once(program), web_server ? name + ": serving " + web_server->url() : ""};
  const StartedDisplay display = make_display(line.options.display, context);
  platform::PosixFileSystem files;
  console::Console console(display.console_host(), glyphs, files, program.identity);
  ProgramListeners listeners(line.options, console, files, *clock, machine_facts(line, name),
                             web_server ? &web_server->listener() : nullptr, shipper.get());
  const BodyEnd end = run_body(program, console, input, listeners, display);
  display.display->program_ended();
  if (shipper) shipper->finish();
  if (!line.options.screen_dump.empty()) write_final_dump(line.options.screen_dump, console, glyphs, name);
  // Where no screen is left to read, the reason for an end that is not
  // normal is told here.
  if (end.status != 0 && !display.screen_stays) platform::print_error_line(name, end.why);
  return end.status;
}

// --list-devices: the instruments found, one line each, on standard output.
int list_devices(const std::string& device) {
  std::optional<platform::DeviceChoice> choice;
  if (!device.empty()) choice = platform::parse_device_choice(device);
  std::cout << platform::list_sigrok_devices(choice) << std::flush;
  return 0;
}

}  // namespace

HostOptions check_host_arguments(int argc, char** argv, const ProgramInfo& program) {
  return read_command_line(argc, argv, program).options;
}

int run_program(int argc, char** argv, const ProgramInfo& program) {
  // First of all, so that a signal at any moment ends the program as a break
  // does, never by the signal's default.
  const platform::TerminationHandlers handlers;
  // A write beyond the file size limit (ulimit -f) then fails with EFBIG and
  // is reported as a full disk, the file cut back to its last whole line,
  // where the signal's default would kill the program in the middle of one.
  const platform::SignalAction file_size_signal_ignored(SIGXFSZ, platform::ignoring());
  const std::string& name = program.identity.name;
  CommandLine line;
  try {
    line = read_command_line(argc, argv, program);
    check_someone_types(line.options, program);
  } catch (const console::UsageError& error) {
    std::cerr << usage_error_line(name, error.what());
    return 2;
  }
  if (line.options.help) {
    std::cout << usage_text(name, program.usage, program.board_use(), program.options.usage);
    return 0;
  }
  if (line.options.version) {
    std::cout << name << ' ' << MODEL627_VERSION << '\n';
    return 0;
  }
  try {
    if (line.options.list_devices) return list_devices(*line.options.list_devices);
    return run_on_host(line, program);
  } catch (const console::UsageError& error) {
    std::cerr << usage_error_line(name, error.what());
    return 2;
  } catch (const platform::HostUnavailable& error) {
    platform::print_error_line(name, error.what());
    return 2;
  } catch (const std::exception& error) {
    // Caught, so that the display is taken down (a terminal given back as it
    // was) before the message.
    platform::print_error_line(name, error.what());
    return 1;
  }
}

}  // namespace runner
