#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A terminal that answers the device attributes request with sixel
// graphics (4), with cells of 10x20 pixels, driven through a pseudo
// terminal of the test's own.
class SixelTerminal {
 public:
  // argv: the program and its arguments.
  explicit SixelTerminal(const std::vector<std::string>& argv) {
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    winsize size{40, 100, 1000, 800};
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      execv(arguments[0], arguments.data());
      _exit(127);
    }
  }
  ~SixelTerminal() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
    if (fd_ >= 0) close(fd_);
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void type(std::string_view keys) const { (void)!write(fd_, keys.data(), keys.size()); }
  void signal(int number) const { kill(pid_, number); }
  // Reads the output for a while, answering the attributes request.
  void read_for(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count())) <= 0) continue;
      char buffer[65536];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) {  // the program has let go of its terminal
        std::this_thread::sleep_until(end);
        return;
      }
      output.append(buffer, std::size_t(got));
      if (output.find("\x1b[c", answered_) != std::string::npos) {
        answered_ = output.size();
        type("\x1b[?62;4;22c");
      }
    }
  }
  bool read_until(std::string_view text, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (output.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      read_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  // Types the key every half second until the program ends; its exit
  // status, or none after ten seconds.
  std::optional<int> exit_status_after(std::string_view key) {
    for (int i = 0; i < 20; ++i) {
      type(key);
      read_for(std::chrono::milliseconds(500));
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    return std::nullopt;
  }

  std::string output;

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
  std::size_t answered_ = 0;
};
