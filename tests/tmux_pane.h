#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A program in a pane of a private tmux server, driven as a user at a
// terminal would: keys typed, the pane's text and state read back.
class TmuxPane {
 public:
  using Rows = std::vector<std::string>;

  TmuxPane(const std::string& shell_command, int columns, int rows);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  bool started() const { return started_; }
  // The pane's rows from the top, trailing blanks left out.
  Rows rows() const;
  // The same with the escape sequences of their colours and attributes.
  Rows coloured_rows() const;
  // Keys as tmux names them ("Enter", "C-c", "Left", or plain text).
  bool send_keys(const std::vector<std::string>& keys) const;
  bool resize(int columns, int rows) const;
  // From now on, appends what the program sends to its terminal to the file.
  bool pipe_output_to(const std::string& file) const;
  // A tmux format such as "#{cursor_x}" expanded for the pane.
  std::string format(const std::string& text) const;
  // Whether the rows come to satisfy the condition within the limit.
  bool wait_for(const std::function<bool(const Rows&)>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

 private:
  std::vector<std::string> command(std::vector<std::string> arguments) const;
  Rows captured(const std::vector<std::string>& options) const;

  std::string socket_;
  bool started_ = false;
};
