#pragma once

#include <atomic>
#include <chrono>
#include <vector>

#include "console/host_interface.h"
#include "platform/clocks/host_clock.h"
#include "platform/headless/key_script.h"

namespace platform {

// What a headless display does once its key script is used up: end the
// program as by a break, or let it run on until a termination signal (an
// unattended run, which has no script at all).
enum class WhenScriptEnds { end_program, run_on };

// A display that only keeps the screen model in memory, for scripted runs
// and tests: keys come from the --keys script, the bell is silent, and once
// the script is used up the program is asked to end as by a break.
class HeadlessHost : public console::Display, public console::KeySource, public EventWait {
 public:
  // terminate: a flag that, once set, ends the program as by a break.
  HeadlessHost(HostClock& clock, std::vector<ScriptItem> script, const console::GlyphSource& glyphs,
               const std::atomic<bool>& terminate, WhenScriptEnds script_end = WhenScriptEnds::end_program);

  void attach(const console::Screen& screen, console::ScreenDamage&) override { screen_ = &screen; }
  void present() override {}
  void bell() override {}
  bool chart_mode_available() override { return true; }

  // Script keys are offered as the program asks for them, never typed
  // ahead: one key when a key is asked for, an urgent key only when it is
  // the next, and nothing to throw away.
  void read_keys(console::KeyQueue& keys, Reading reading) override;
  // Only a key still in the script can end the pause.
  bool key_can_come() override;
  bool end_requested() override { return terminate_.load(); }
  // Whether the script was used up and the program asked to end for it.
  bool script_used_up() const { return script_used_up_; }

  // An idle step ends early on a termination signal; the script's waits
  // are the display's own work.
  void wait_for_event(std::chrono::nanoseconds limit) override;
  bool watched() const override { return false; }
  // A script used up that lets the program run on has nothing more to do.
  std::optional<double> work_due() const override;

 private:
  void dump_screen(const std::string& file) const;

  const console::GlyphSource& glyphs_;
  const std::atomic<bool>& terminate_;
  WhenScriptEnds script_end_;
  const console::Screen* screen_ = nullptr;
  KeyScript script_;
  bool script_used_up_ = false;
};

}  // namespace platform
