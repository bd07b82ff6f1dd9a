#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/temp_dir.h"

extern char** environ;

// A program started with --serve, its standard error in a file, and the
// port it printed at start.
class ServedProgram {
 public:
  ServedProgram(const std::string& binary, std::vector<std::string> arguments, const TempDir& dir)
      : err_file_(dir.path("served-stderr")) {
    // The binary becomes argv[0]. The pointers taken next stay valid because `arguments` is not
    // changed after this.
    arguments.insert(arguments.begin(), binary);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failed spawn leaves pid_ at -1, which skips the polling loop below.
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::regex url(R"(serving http://127\.0\.0\.1:([0-9]+)/\n)");
    std::smatch match;
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      const std::string err = read_err();
      if (std::regex_search(err, match, url)) {
        port_ = std::uint16_t(std::stoi(match[1]));
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // A reaped child is skipped, since its pid may already belong to another process.
  ~ServedProgram() {
    if (!exit_status_ && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ServedProgram(const ServedProgram&) = delete;
  ServedProgram& operator=(const ServedProgram&) = delete;

  std::uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }

  // Ends it as a user's shell does.
  void terminate() const { kill(pid_, SIGTERM); }

  // A zero limit makes wait_for_exit do a single non-blocking waitpid.
  bool running() { return !exit_status_ && !wait_for_exit(std::chrono::seconds(0)); }

  // The exit status once the program ended by itself within `limit`.
  std::optional<int> wait_for_exit(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!exit_status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // A child ended by a signal reports 128 plus the signal number, as shells do: SIGTERM (15)
        // gives 143.
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else if (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      } else {
        break;
      }
    }
    return exit_status_;
  }

  std::string read_err() const {
    std::ifstream in(err_file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string err_file_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::optional<int> exit_status_;
};
