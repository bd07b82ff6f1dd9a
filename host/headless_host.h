#pragma once

#include <atomic>
#include <vector>

#include "console/host_interface.h"
#include "host/host_clock.h"
#include "host/key_script.h"

namespace host {

// A display that only keeps the screen model in memory, for scripted runs
// and tests: keys come from the --keys script, the bell is silent, and once
// the script is used up the program is asked to end as by a break.
class HeadlessHost : public console::ConsoleHost {
 public:
  // terminate: a flag that, once set, ends the program as by a break.
  HeadlessHost(HostClock& clock, std::vector<ScriptItem> script, const console::GlyphSource& glyphs,
               const std::atomic<bool>& terminate);

  void attach(const console::Screen& screen) override { screen_ = &screen; }
  std::optional<console::KeyEvent> next_key() override;
  Urgent urgent() override;
  // Script keys are offered as the program asks for them, never typed ahead.
  void discard_typed_keys() override {}
  void idle() override { clock_.idle(); }
  console::DateTime now() override { return clock_.now(); }
  void bell() override {}
  bool chart_mode_available() override { return true; }
  // Only a key still in the script can end the pause.
  bool pause_before_exit() override;
  bool end_requested() override { return terminate_.load(); }

 private:
  void dump_screen(const std::string& file) const;

  HostClock& clock_;
  const console::GlyphSource& glyphs_;
  const std::atomic<bool>& terminate_;
  const console::Screen* screen_ = nullptr;
  KeyScript script_;
};

}  // namespace host
