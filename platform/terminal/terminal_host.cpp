#include "platform/terminal/terminal_host.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/screen.h"
#include "console/cp437.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_session.h"

namespace platform {
namespace {

// Text is redrawn at most 60 times a second, the chart at most 30 times:
// sixel data is bulky and the eye gains nothing from more.
constexpr auto text_frame = std::chrono::microseconds(16'667);
constexpr auto picture_frame = std::chrono::microseconds(33'333);

// The text rows down to the last one that holds anything, trailing blanks
// left out.
std::string screen_text(const console::Screen& screen) {
  std::string text;
  std::size_t used = 0;
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string line;
    std::size_t length = 0;
    for (int column = 1; column <= console::Screen::columns; ++column) {
      const std::uint8_t character = screen.cell(row, column).character;
      line += console::cp437_to_utf8(character);
      if (character != ' ' && character != 0) length = line.size();
    }
    text += line.substr(0, length) + '\n';
    if (length > 0) used = text.size();
  }
  return text.substr(0, used);
}

}  // namespace

TerminalHost::TerminalHost(const std::atomic<bool>& terminate, ChartChoice chart)
    : terminate_(terminate),
      session_(std::make_unique<TerminalSession>(chart)),
      keyboard_(std::make_unique<TerminalKeyboard>()),
      display_(std::make_unique<TerminalDisplay>(session_->chart_drawing(), session_->chart_glyphs(),
                                                 session_->sixel_announced())) {}

TerminalHost::~TerminalHost() {
  display_->give_back_cursor_shape();
  session_->end();
  std::fwrite(final_text_.data(), 1, final_text_.size(), stdout);
  std::fflush(stdout);
}

void TerminalHost::attach(const console::Screen& screen, console::ScreenDamage& damage) {
  screen_ = &screen;
  damage_ = &damage;
  redraw_ = true;
}

void TerminalHost::present() { take_in_keys(); }

void TerminalHost::read_keys(console::KeyQueue& keys, Reading) {
  take_in_keys();
  if (terminate_.load()) return keys.request_end();
  keyboard_->hand_over(keys);
}

void TerminalHost::wait_for_event(std::chrono::nanoseconds limit) {
  if (screen_changed()) limit = std::min<std::chrono::nanoseconds>(limit, next_frame_ - std::chrono::steady_clock::now());
  keyboard_->wait_for_typing(limit);
}

void TerminalHost::bell() { beep(); }

bool TerminalHost::chart_mode_available() { return session_->chart_drawing() != ChartDrawing::none; }

void TerminalHost::program_ended() {
  if (screen_ == nullptr) return;
  final_text_ = screen_text(*screen_);
  // A terminal without an alternate screen keeps what was drawn on it: it
  // is wiped, so that the text stands on its own below.
  if (string_capability("smcup") == nullptr) display_->wipe();
}

// After a signal the terminal may be gone; nobody would answer the pause.
bool TerminalHost::key_can_come() { return !terminate_.load(); }

// Every poll of the keyboard is also the moment to show what changed.
void TerminalHost::take_in_keys() {
  if (keyboard_->read_typed()) {
    display_->redraw();
    redraw_ = true;
  }
  show();
}

bool TerminalHost::screen_changed() const {
  return screen_ != nullptr && (redraw_ || screen_->version() != shown_version_);
}

void TerminalHost::show() {
  if (!screen_changed()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_frame_) return;
  display_->show(*screen_, *damage_);
  shown_version_ = screen_->version();
  redraw_ = false;
  next_frame_ = now + (screen_->mode() == console::ScreenMode::text ? text_frame : picture_frame);
}

}  // namespace platform
