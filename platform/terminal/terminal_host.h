#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "console/host_interface.h"
#include "platform/clocks/host_clock.h"
#include "platform/terminal/chart_choice.h"

namespace platform {

class TerminalSession;
class TerminalKeyboard;
class TerminalDisplay;

// The console on a character terminal (a console without a desktop, a
// session over SSH): the screen model drawn with ncurses, the chart as a
// sixel picture where the terminal draws them and else as text, keys as a
// PC keyboard types them. Ctrl+\ stands for Ctrl+Break, which terminals
// lack.
class TerminalHost : public console::Display, public console::KeySource, public EventWait {
 public:
  // terminate: a flag that, once set, ends the program as by a break;
  // chart: how the chart is to be drawn. Throws HostUnavailable when there
  // is no usable terminal.
  TerminalHost(const std::atomic<bool>& terminate, ChartChoice chart);
  // Gives the terminal back as it was and leaves the final screen's text on
  // it, as the screen of a PC stays when a program ends.
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Every look at the terminal also reads what was typed, so that a resize
  // is seen at once.
  void attach(const console::Screen& screen, console::ScreenDamage& damage) override;
  void present() override;
  void bell() override;
  bool chart_mode_available() override;
  void program_ended() override;

  // A termination signal is the end request.
  void read_keys(console::KeyQueue& keys, Reading reading) override;
  bool key_can_come() override;
  bool end_requested() override { return terminate_.load(); }

  // An idle step ends early when a key is typed or the terminal resized,
  // and when a picture held back for the frame rate is due.
  void wait_for_event(std::chrono::nanoseconds limit) override;

 private:
  void take_in_keys();
  void show();
  bool screen_changed() const;

  const std::atomic<bool>& terminate_;
  std::unique_ptr<TerminalSession> session_;
  std::unique_ptr<TerminalKeyboard> keyboard_;
  std::unique_ptr<TerminalDisplay> display_;
  const console::Screen* screen_ = nullptr;
  console::ScreenDamage* damage_ = nullptr;
  std::string final_text_;
  std::uint64_t shown_version_ = 0;
  bool redraw_ = true;
  std::chrono::steady_clock::time_point next_frame_{};
};

}  // namespace platform
