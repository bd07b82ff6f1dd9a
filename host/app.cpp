#include "host/app.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/display_back_ends.h"
#include "host/error_line.h"
#include "host/file_size_signal.h"
#include "host/key_script.h"
#include "host/ports/linux_ports.h"
#include "host/options.h"
#include "host/posix_file_system.h"
#include "host/program_listeners.h"
#include "host/picture/psf_font.h"
#include "host/real_clock.h"
#include "host/picture/screen_dump.h"
#include "host/sim/sim_board.h"
#include "host/sim/sim_wiring.h"
#include "host/termination.h"
#include "host/usage_error.h"
#include "host/virtual_clock.h"
#include "host/web/web_server.h"

namespace host {
namespace {

// The command line, checked whole before anything starts.
struct CommandLine {
  HostOptions options;
  SimWiring wiring;
  std::vector<ScriptItem> key_script;
};

CommandLine read_command_line(int argc, char** argv, BoardUse use) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine line;
  line.options = parse_options(arguments, use);
  line.wiring = parse_sim_wiring(line.options.sim_wiring);
  line.key_script = parse_key_script(line.options.key_script.value_or(""));
  return line;
}

std::unique_ptr<HostClock> make_clock(const HostOptions& options) {
  if (options.clock == ClockChoice::real) return std::make_unique<RealClock>();
  return std::make_unique<VirtualClock>(options.virtual_start.value_or(VirtualClock::default_start));
}

// The ports, opened only for a program that uses the board.
std::unique_ptr<board::PortIo> make_ports(const ProgramInfo& program, const CommandLine& line, HostClock& clock) {
  if (program.board_use() == BoardUse::none) return nullptr;
  if (line.options.board == BoardChoice::sim) return std::make_unique<SimBoard>(line.wiring, clock);
  return open_linux_ports();
}

// What the events file says of the machine a recording runs on.
MachineFacts machine_facts(const CommandLine& line, const std::string& program_name) {
  const bool sim = line.options.board == BoardChoice::sim;
  return {program_name, MODEL627_VERSION, sim ? "sim" : "ports", sim ? line.options.sim_wiring : ""};
}

void call_body(const ProgramInfo& program, console::Console& console, board::PortIo* ports,
               events::ProgramEvents& listeners) {
  if (const auto* board_program = std::get_if<BoardProgram>(&program.body)) {
    (*board_program)(console, *ports, listeners);
  } else {
    std::get<ConsoleProgram>(program.body)(console);
  }
}

// The program body and its three ways of ending.
int run_body(const ProgramInfo& program, console::Console& console, board::PortIo* ports,
             events::ProgramEvents& listeners) {
  try {
    call_body(program, console, ports, listeners);
  } catch (const console::ProgramEnd& end) {
    return end.outcome() == console::ProgramOutcome::success ? 0 : 1;
  } catch (const console::Fault& fault) {
    console.report_fault(fault.message());
  } catch (const console::UserBreak&) {
    console.report_break();
  }
  return 1;
}

// The live web view, when asked for; it listens before the display starts, so
// that an address in use or a bad credentials file ends the program at once.
std::unique_ptr<web::WebServer> start_web_server(const HostOptions& options, const std::string& program_name) {
  if (!options.serve) return nullptr;
  try {
    web::ServerSettings settings{*options.serve, std::nullopt, program_name, MODEL627_VERSION, options.alarms};
    if (!options.serve_auth.empty()) settings.credentials = web::load_credentials(options.serve_auth);
    auto server = std::make_unique<web::WebServer>(settings);
    std::cerr << program_name << ": serving " << server->url() << '\n';
    return server;
  } catch (const std::runtime_error& error) {
    throw HostUnavailable(error.what());
  }
}

void write_final_dump(const std::string& file, const console::Console& console, const console::GlyphSource& glyphs,
                      std::string_view program_name) {
  try {
    write_screen_dump(console.final_screen(), glyphs, file);
  } catch (const std::exception& error) {
    print_error_line(program_name, error.what());
  }
}

int run_on_host(const CommandLine& line, const ProgramInfo& program) {
  const std::string& name = program.identity.name;
  std::unique_ptr<HostClock> clock = make_clock(line.options);
  // Real ports give up root before anything else is opened or started.
  std::unique_ptr<board::PortIo> ports = make_ports(program, line, *clock);
  const PsfGlyphSource glyphs = load_pc_glyphs();
  const std::unique_ptr<web::WebServer> web_server = start_web_server(line.options, name);
  DisplayContext context{*clock, glyphs, name, line.key_script, termination_requested(), line.options.chart};
  const StartedDisplay display = make_display(line.options.display, context);
  PosixFileSystem files;
  console::Console console(display.console_host(), glyphs, files, program.identity);
  ProgramListeners listeners(line.options, files, *clock, [&console] { console.beep(); },
                             machine_facts(line, name));
  if (web_server) listeners.add(web_server->listener());
  console.on_pause([&listeners](bool paused) { listeners.events().pause_changed(paused); });
  const int status = run_body(program, console, ports.get(), listeners.events());
  display.display->program_ended();
  if (!line.options.screen_dump.empty()) write_final_dump(line.options.screen_dump, console, glyphs, name);
  return status;
}

}  // namespace

HostOptions check_host_arguments(int argc, char** argv, const ProgramInfo& program) {
  return read_command_line(argc, argv, program.board_use()).options;
}

int run_program(int argc, char** argv, const ProgramInfo& program) {
  // First of all, so that a signal at any moment ends the program as a break
  // does, never by the signal's default.
  const TerminationHandlers handlers;
  const FileSizeSignalIgnored file_size_signal;
  const std::string& name = program.identity.name;
  CommandLine line;
  try {
    line = read_command_line(argc, argv, program.board_use());
  } catch (const UsageError& error) {
    std::cerr << usage_error_line(name, error.what());
    return 2;
  }
  if (line.options.help) {
    std::cout << usage_text(name, program.usage, program.board_use());
    return 0;
  }
  if (line.options.version) {
    std::cout << name << ' ' << MODEL627_VERSION << '\n';
    return 0;
  }
  try {
    return run_on_host(line, program);
  } catch (const HostUnavailable& error) {
    print_error_line(name, error.what());
    return 2;
  } catch (const std::exception& error) {
    // Caught, so that the display is taken down (a terminal given back as it
    // was) before the message.
    print_error_line(name, error.what());
    return 1;
  }
}

}  // namespace host
