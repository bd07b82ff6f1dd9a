#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/temp_dir.h"
#include "tests/tmux_pane.h"

// A built program in a tmux pane as a user at a terminal sees it: its rows
// looked for, its exit status read back.
namespace tmux_program {

using Rows = TmuxPane::Rows;

// Row `number` (from 1), empty beyond the last.
inline std::string row(const Rows& rows, int number) {
  return number <= int(rows.size()) ? rows[std::size_t(number - 1)] : std::string();
}

inline bool contains(const Rows& rows, std::string_view text) {
  for (const std::string& r : rows) {
    if (r.find(text) != std::string::npos) return true;
  }
  return false;
}

inline bool has_row(const Rows& rows, std::string_view text) {
  for (const std::string& r : rows) {
    if (r == text) return true;
  }
  return false;
}

inline bool shows_row(const Rows& rows, std::string_view start) {
  for (const std::string& r : rows) {
    if (r.starts_with(start)) return true;
  }
  return false;
}

// The program in the terminal display; afterwards the shell leaves the
// terminal's settings and the exit status in the directory and keeps the
// pane open for a look at what the program left on it.
inline std::string pane_command(const std::string& binary, const std::string& options, const TempDir& dir) {
  return binary + " --display=terminal " + options + "; status=$?; stty -a > " + dir.path("stty") +
         "; echo $status > " + dir.path("status") + "; exec sleep 600";
}

// The status that pane_command left, once the program has ended.
inline std::optional<int> exit_status(const TempDir& dir,
                                      std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!dir.read("status").ends_with('\n')) {
    if (std::chrono::steady_clock::now() > give_up) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::stoi(dir.read("status"));
}

// The status after the fault or break report's "Hit any key": keys typed in
// its first moments are thrown away, so a user presses again, a second
// apart.
inline std::optional<int> status_after_report(const TmuxPane& pane, const TempDir& dir) {
  std::optional<int> status;
  for (int i = 0; i < 10 && !status; ++i) {
    pane.send_keys({"x"});
    status = exit_status(dir, std::chrono::seconds(1));
  }
  return status;
}

inline bool menu_shown(const Rows& r) { return shows_row(r, "                     627 CONFIGURATION MENU"); }

// The chart's four text rows as the pane shows them from `first` down (27
// in a terminal of 30 rows), the readings (the first row) and the scan
// count (the third) blanked, trailing blanks left out.
inline std::vector<std::string> chart_text_rows(const Rows& rows, int first = 27) {
  std::vector<std::string> text;
  for (int number = first; number < first + 4; ++number) {
    std::string r = row(rows, number);
    r.resize(80, ' ');
    if (number == first) r.replace(4, 10, 10, ' ').replace(18, 10, 10, ' ');
    if (number == first + 2) r.replace(6, 12, 12, ' ');
    r.erase(r.find_last_not_of(' ') + 1);
    text.push_back(r);
  }
  return text;
}

inline Rows lines_of(const std::string& text) {
  Rows lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether the UTF-8 text starts with a braille character (U+2800 to U+28FF).
inline bool starts_with_braille(std::string_view text) {
  return text.size() >= 2 && text[0] == '\xe2' && (static_cast<unsigned char>(text[1]) & 0xFC) == 0xA0;
}

inline bool has_braille(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (starts_with_braille(text.substr(at))) return true;
  }
  return false;
}

// The last escape sequence before the text in a row captured with its
// colours: the colour the text is drawn in.
inline std::string colour_before(const std::string& coloured_row, std::string_view text) {
  const std::size_t at = coloured_row.find(text);
  if (at == std::string::npos) return {};
  const std::size_t escape = coloured_row.rfind("\x1b[", at);
  return escape == std::string::npos ? std::string() : coloured_row.substr(escape, at - escape);
}

// Whether the row holds a braille character right after the colour's
// sequence.
inline bool has_braille_in(const std::string& coloured_row, const std::string& colour) {
  for (std::size_t at = coloured_row.find(colour); at != std::string::npos; at = coloured_row.find(colour, at + 1)) {
    if (starts_with_braille(std::string_view(coloured_row).substr(at + colour.size()))) return true;
  }
  return false;
}

// The plot rows above the legend's row (the chart's first text row, rows
// captured with their colours) that hold braille in channel 0's colour,
// which its label "0=" shows.
inline std::vector<int> channel_0_trace_rows(const Rows& coloured, int legend_row) {
  const std::string trace_colour = colour_before(row(coloured, legend_row), "0=");
  std::vector<int> rows;
  if (trace_colour.empty()) return rows;
  for (int number = 1; number < legend_row; ++number) {
    if (has_braille_in(row(coloured, number), trace_colour)) rows.push_back(number);
  }
  return rows;
}

// From the menu into a recording: Enter, a file name (none: no file), Enter.
inline void start_recording(const TmuxPane& pane, const std::string& file_name) {
  pane.send_keys({"Enter"});
  ASSERT_TRUE(pane.wait_for([](const Rows& r) { return shows_row(r, "                   Enter name for disk file,"); }));
  if (!file_name.empty()) pane.send_keys({"-l", file_name});
  pane.send_keys({"Enter"});
}

inline void leave_recording(const TmuxPane& pane) {
  pane.send_keys({"E"});
  ASSERT_TRUE(pane.wait_for(menu_shown));
  pane.send_keys({"Escape"});
}

}  // namespace tmux_program
