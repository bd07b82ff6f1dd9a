/*
 * Starts child processes with posix_spawn, collects their output through pipes and reaps them with
 * bounded waits, and on that builds a private Xvfb server that tests drive with xdotool and Xlib.
 * VirtualDisplay learns its display number from a pipe that Xvfb writes to; every later call
 * passes DISPLAY through the child's environment or opens the display by name. Typing first binds
 * characters absent from the keyboard map, then focuses the window, then types. ChildProcess owns
 * one pid and, if it was never reaped, stops it when destroyed.
 */
#include "tests/desktop.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

// The process's own environment, which merged_environment overlays with each child's extra
// entries.
extern char** environ;

namespace desktop {

namespace {

using namespace std::chrono_literals;

// The descriptor on which the X server reports its display number.
constexpr int display_number_descriptor = 100;

// The code points of UTF-8 text.
std::vector<char32_t> code_points(const std::string& text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte alone: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, else four. For é, encoded C3 A9, 0xC3 < 0xE0 gives two.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The lead keeps its low bits: the mask 0x3F >> 1 = 0x1F for two bytes, 0x0F for three, 0x07
    // for four; 0xC3 & 0x1F = 3.
    char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) {
      // Each continuation byte adds six bits: (3 << 6) | (0xA9 & 0x3F) = 0xE9 for é. The bound on
      // i + k stops at the text's end when the last sequence is cut short.
      point = (point << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    points.push_back(point);
    i += static_cast<std::size_t>(length);
  }
  return points;
}

// The keysym of a character: Latin-1 characters are their own keysyms.
KeySym keysym_of(char32_t point) { return point < 0x100 ? point : 0x01000000 + point; }

// Binds each character missing from the keyboard map to a spare key code, for
// good. Otherwise xdotool binds it only while it types it, and a window that
// reads the key after the binding is undone (as on a busy machine) sees no
// character at all.
bool bind_missing_characters(const std::string& display_name, const std::string& text) {
  // Opens a connection of its own to the named display; false when it cannot.
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  int lowest = 0;
  int highest = 0;
  XDisplayKeycodes(display, &lowest, &highest);
  int per_code = 0;
  // Fetches the whole keyboard map at once, per_code keysyms for each code from lowest to highest,
  // so spare codes are found without asking the server for each one.
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(lowest), highest - lowest + 1, &per_code);
  // Spare codes are taken from the highest down, and spare only moves downward.
  int spare = highest;
  bool bound = map != nullptr;
  for (char32_t point : code_points(text)) {
    const KeySym keysym = keysym_of(point);
    // Characters the map already reaches are skipped; once the map is missing or the codes have
    // run out, every later character is skipped too and the result is false.
    if (!bound || XKeysymToKeycode(display, keysym) != 0) continue;
    // A code is unused when all of its per_code keysyms are NoSymbol.
    const auto unused = [&](int code) {
      const KeySym* symbols = map + static_cast<std::ptrdiff_t>((code - lowest) * per_code);
      return std::all_of(symbols, symbols + per_code, [](KeySym s) { return s == NoSymbol; });
    };
    while (spare >= lowest && !unused(spare)) --spare;
    if (spare < lowest) {
      bound = false;
      continue;
    }
    // The character fills every column of the code, so it types the same whatever modifiers are
    // down.
    std::vector<KeySym> symbols(static_cast<std::size_t>(per_code), keysym);
    XChangeKeyboardMapping(display, spare, per_code, symbols.data(), 1);
    // Mirrors the change in the local copy, so the next missing character does not pick the same
    // code.
    std::fill_n(map + static_cast<std::ptrdiff_t>((spare - lowest) * per_code), per_code, keysym);
  }
  if (map != nullptr) XFree(map);
  // XSync has the server apply every mapping change before this connection closes and xdotool
  // starts typing.
  XSync(display, False);
  XCloseDisplay(display);
  return bound;
}

// Entries are keyed by the text before '='; extra entries replace inherited ones of the same name,
// so an inherited DISPLAY=:0 and an extra DISPLAY=:5 leave DISPLAY=:5. The result is sorted by
// name.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra) {
  std::map<std::string, std::string> entries;
  auto add = [&entries](const std::string& entry) { entries[entry.substr(0, entry.find('='))] = entry; };
  for (char** entry = environ; *entry != nullptr; ++entry) add(*entry);
  for (const std::string& entry : extra) add(entry);
  std::vector<std::string> merged;
  for (const auto& [name, entry] : entries) merged.push_back(entry);
  return merged;
}

// The pointers point into texts, so texts must outlive the result; the trailing null ends the list
// as posix_spawn expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Starts a program with the given descriptor actions; -1 when it cannot.
pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& environment,
            posix_spawn_file_actions_t& actions) {
  std::vector<std::string> env = merged_environment(environment);
  pid_t pid = -1;
  // The pointer lists are built from the local argv and env, which live until spawn returns;
  // posix_spawnp searches PATH for argv[0].
  if (posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers(argv).data(), pointers(env).data()) != 0) {
    return -1;
  }
  return pid;
}

// Reads what a descriptor gives until it closes or the time runs out.
std::optional<std::string> read_all(int descriptor, std::chrono::milliseconds limit, char stop_at = '\0') {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wanted{descriptor, POLLIN, 0};
    // Running out of time, or poll failing, gives none rather than the partial text.
    if (left.count() <= 0 || poll(&wanted, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buffer[256];
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    // End of file, or a failed read, returns what has arrived so far.
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    // With stop_at set, returns once that character has arrived, without waiting for the
    // descriptor to close; text may hold bytes past it.
    if (stop_at != '\0' && text.find(stop_at) != std::string::npos) return text;
  }
}

bool run(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  // True only when the command exited with status 0 within the limits; its output is dropped.
  return command_output(argv, environment).has_value();
}

}  // namespace

// Looks in each non-empty PATH entry for a file of that name that may be executed; an unset PATH
// finds nothing.
bool program_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    if (!directory.empty() && access((std::filesystem::path(directory) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::string& directory) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child changes to the directory before the program runs.
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  // pid_ stays -1 when spawning fails, which started() reports.
  pid_ = spawn(argv, environment, actions);
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  // Only a started child that has not been reaped is stopped: SIGTERM and two seconds to end, then
  // SIGKILL and two more seconds.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGTERM);
    if (!wait(2s)) {
      kill(pid_, SIGKILL);
      wait(2s);
    }
  }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Polls waitpid without blocking every 10 ms. Once reaped, the status is kept and later calls
  // return it at once; a waitpid error ends the loop with no status.
  while (!status_ && pid_ > 0) {
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      // A child ended by a signal reports 128 plus the signal: SIGTERM (15) gives 143.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (ended < 0 || std::chrono::steady_clock::now() >= deadline) {
      break;
    } else {
      std::this_thread::sleep_for(10ms);
    }
  }
  return status_;
}

std::optional<std::string> command_output(const std::vector<std::string>& argv,
                                          const std::vector<std::string>& environment) {
  int output[2];
  // O_CLOEXEC keeps both pipe ends out of the child, all but the dup2 copy on its standard output.
  if (pipe2(output, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  // Standard error goes to /dev/null, so only standard output is captured.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ChildProcess command(spawn(argv, environment, actions));
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read_all sees end of file once the child's copy is
  // closed.
  close(output[1]);
  std::optional<std::string> text;
  // A child that never started has no status, so the check below returns none.
  if (command.started()) text = read_all(output[0], 10s);
  close(output[0]);
  // A non-zero status, or none within ten seconds, drops whatever was read; a child still running
  // is then stopped by command's destructor.
  if (command.wait(10s) != 0) return std::nullopt;
  return text;
}

VirtualDisplay::VirtualDisplay() {
  // Without Xvfb on PATH, or on any failure below, name_ stays empty.
  if (!program_on_path("Xvfb")) return;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Xvfb receives the pipe's write end as descriptor display_number_descriptor, the number given
  // to -displayfd, and reports its chosen display number there.
  posix_spawn_file_actions_adddup2(&actions, report[1], display_number_descriptor);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // -nolisten tcp keeps the server to local connections; -noreset keeps it up when its last client
  // disconnects.
  server_ = std::make_unique<ChildProcess>(spawn({"Xvfb", "-displayfd", std::to_string(display_number_descriptor),
                                                  "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                                                 {}, actions));
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  if (server_->started()) {
    // Appended, not prepended: GCC 12 takes ":" + text for an overlapping copy.
    if (const auto number = read_all(report[0], 10s, '\n')) {
      // Takes the text up to the newline, so a report of "7\n" gives the name ":7".
      name_ = std::string(":").append(number->substr(0, number->find('\n')));
    }
  }
  close(report[0]);
}

std::optional<std::string> VirtualDisplay::wait_for_window(const std::string& title,
                                                            std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Every 100 ms, asks xdotool for visible windows whose name matches the title as a regular
  // expression anchored at both ends.
  while (std::chrono::steady_clock::now() < deadline) {
    const auto ids = command_output({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
                                    {environment()});
    // Takes the first id in xdotool's one-per-line output.
    if (ids && !ids->empty()) return ids->substr(0, ids->find('\n'));
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

bool VirtualDisplay::focus(const std::string& window) const {
  // --sync has xdotool wait until the window really has the focus.
  return run({"xdotool", "windowfocus", "--sync", window}, {environment()});
}

bool VirtualDisplay::press_keys(const std::string& window, const std::vector<std::string>& keys) const {
  // xdotool waits 20 ms between keys.
  std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return focus(window) && run(argv, {environment()});
}

bool VirtualDisplay::type_text(const std::string& window, const std::string& text) const {
  // Binding comes first so that every character already sits on a key when xdotool types; a
  // failing step stops the ones after it.
  return bind_missing_characters(name_, text) && focus(window) &&
         run({"xdotool", "type", "--delay", "20", text}, {environment()});
}

bool VirtualDisplay::close_window(const std::string& window) const {
  Display* display = XOpenDisplay(name_.c_str());
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  // The id is xdotool's decimal text; std::stoul throws on text that is not a number.
  event.xclient.window = std::stoul(window);
  // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent to the window itself, is the
  // request a window manager makes for the close button.
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  // XCloseDisplay flushes the queued event to the server before closing.
  XCloseDisplay(display);
  // A non-zero status only means the event was sent, not that the window closed.
  return sent != 0;
}

}  // namespace desktop
