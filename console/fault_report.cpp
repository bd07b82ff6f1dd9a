#include <cstdint>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/file_table.h"

namespace console {
namespace {

constexpr std::size_t module_name_width = 8;
constexpr float pause_seconds = 0.25f;

std::uint16_t fold_to_16_bits(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

// Where the fault is reported to have happened: the same for the same fault
// in the same program, so that reports can be compared.
std::string fault_location(std::string_view program, std::string_view message) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", fold_to_16_bits(program), fold_to_16_bits(message));
  return text;
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

}  // namespace

void Console::report_fault(std::string_view message) {
  selected_file_ = 0;
  screen_.line_end();
  std::string report = std::string(message) + " in ";
  if (identity_.reports_line_number) report += "line No line number in ";
  report += "module " + padded(identity_.name, module_name_width) + " at address " +
            fault_location(identity_.name, message);
  put_on_screen(report);
  screen_.line_end();
  finish_report();
}

void Console::report_break() {
  selected_file_ = 0;
  discard_typed_keys();
  put_on_screen("*Break*");
  finish_report();
}

// The common end of both reports: files closed, the user given time to read
// the screen when someone is there to read it, the start-up mode back.
void Console::finish_report() {
  try {
    close_files();
  } catch (const Fault&) {
    // The program is already ending with a report; every file is closed
    // all the same.
  }
  if (host_.keys.key_can_come()) {
    screen_.line_end();
    put_on_screen("Hit any key to return to system");
    pause_briefly();
    discard_typed_keys();
    await_any_key();
    screen_.line_end();
  }
  restore_start_up_mode();
}

// Keys typed before the message could be read are thrown away after this.
void Console::pause_briefly() {
  const float start = seconds_since_midnight();
  for (;;) {
    wait_a_moment();
    const float now = seconds_since_midnight();
    if (now - start >= pause_seconds || now < start || host_.keys.end_requested()) return;
  }
}

// Any key ends the wait, a break or end request included: the program is
// ending anyway.
void Console::await_any_key() {
  while (!next_typed_key()) wait_a_moment(std::nullopt);
}

}  // namespace console
