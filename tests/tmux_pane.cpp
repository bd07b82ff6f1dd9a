/*
 * Each TmuxPane runs its own tmux server on a private socket named from the process id and a
 * counter, with configuration turned off through -f /dev/null. Every operation builds a tmux
 * command line through command() and runs it with desktop::command_output under a UTF-8 locale. A
 * returned value counts as success. The destructor kills that whole server, and with it the pane's
 * program.
 */
#include "tests/tmux_pane.h"

#include <unistd.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "tests/desktop.h"

namespace {

// tmux keeps the panes' text as UTF-8 only under a UTF-8 locale.
const std::vector<std::string> utf8_environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

std::string fresh_socket_name() {
  // The counter is atomic, so panes made on several threads in one process still get distinct
  // sockets.
  static std::atomic<int> count{0};
  return "model627-test-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

}  // namespace

TmuxPane::TmuxPane(const std::string& shell_command, int columns, int rows) : socket_(fresh_socket_name()) {
  // -d starts the session detached at the given size. started_ records only whether the tmux
  // command produced output.
  started_ = desktop::command_output(command({"new-session", "-d", "-x", std::to_string(columns), "-y",
                                              std::to_string(rows), shell_command}),
                                     utf8_environment)
                 .has_value();
}

TmuxPane::~TmuxPane() { desktop::command_output(command({"kill-server"}), utf8_environment); }

std::vector<std::string> TmuxPane::command(std::vector<std::string> arguments) const {
  // Every command names the same socket, so it reaches this pane's server and no other.
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

TmuxPane::Rows TmuxPane::rows() const { return captured({"capture-pane", "-p"}); }

TmuxPane::Rows TmuxPane::coloured_rows() const { return captured({"capture-pane", "-p", "-e"}); }

TmuxPane::Rows TmuxPane::captured(const std::vector<std::string>& options) const {
  const auto text = desktop::command_output(command(options), utf8_environment);
  Rows result;
  if (!text) return result;
  std::istringstream lines(*text);
  // Each pane line becomes one string with its newline removed; a failed capture gives no rows.
  for (std::string line; std::getline(lines, line);) result.push_back(line);
  return result;
}

bool TmuxPane::send_keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments = {"send-keys"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  return desktop::command_output(command(arguments), utf8_environment).has_value();
}

bool TmuxPane::resize(int columns, int rows) const {
  return desktop::command_output(
             command({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)}), utf8_environment)
      .has_value();
}

bool TmuxPane::pipe_output_to(const std::string& file) const {
  // -o opens a pipe only when none is already open, and cat appends the pane's new output to the
  // file.
  return desktop::command_output(command({"pipe-pane", "-o", "cat >> '" + file + "'"}), utf8_environment).has_value();
}

std::string TmuxPane::format(const std::string& text) const {
  const auto output = desktop::command_output(command({"display-message", "-p", text}), utf8_environment);
  // Only the first line of the reply is kept, and the result is empty when tmux fails.
  return output ? output->substr(0, output->find('\n')) : std::string();
}

bool TmuxPane::wait_for(const std::function<bool(const Rows&)>& condition, std::chrono::milliseconds limit) const {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition is checked at least once even with a zero limit, then re-checked every 50 ms
    // until the limit passes.
    if (condition(rows())) return true;
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
