#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Runs programs on a virtual X display and drives them as a user at a
// desktop would: keys typed into a window, the window closed.
namespace desktop {

bool program_on_path(const std::string& name);

// A program started in the background; killed if it still runs when this
// goes away.
class ChildProcess {
 public:
  // argv[0] is searched on the PATH; `environment` entries (NAME=value) are
  // added to this process's own; `directory` empty: the current one.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                        const std::string& directory = {});
  // Takes charge of a process already started (-1: none).
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The exit status (128 + signal for a killed program), or none when it
  // has not ended within the limit.
  std::optional<int> wait(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// What a short command printed, or none when it failed or took too long.
std::optional<std::string> command_output(const std::vector<std::string>& argv,
                                          const std::vector<std::string>& environment);

// A private X server (Xvfb, 1280x1024, 24-bit) on a free display number.
class VirtualDisplay {
 public:
  VirtualDisplay();
  // Empty when the server did not start.
  const std::string& name() const { return name_; }
  std::string environment() const { return "DISPLAY=" + name_; }
  pid_t server_pid() const { return server_ ? server_->pid() : -1; }

  // The id of the window with exactly this title, once it is shown.
  std::optional<std::string> wait_for_window(const std::string& title, std::chrono::milliseconds limit) const;
  // Focuses the window and presses keys as xdotool names them ("Return",
  // "ctrl+c", "Print", ...), as real key presses.
  bool press_keys(const std::string& window, const std::vector<std::string>& keys) const;
  bool type_text(const std::string& window, const std::string& text) const;
  // Asks the window to close, as its close button does.
  bool close_window(const std::string& window) const;

 private:
  bool focus(const std::string& window) const;

  std::unique_ptr<ChildProcess> server_;
  std::string name_;
};

}  // namespace desktop
