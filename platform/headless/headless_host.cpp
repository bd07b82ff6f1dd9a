/*
 * Plays a key script into the program as a display with no window: script keys go to the key queue
 * as the program reads, the script's waits set when work is next due, and its dumps write the
 * attached screen to files.
 */
#include "platform/headless/headless_host.h"

#include <iostream>
#include <stdexcept>
#include <utility>

#include "console/key_queue.h"
#include "platform/picture/screen_dump.h"
#include "platform/signals/wake_up.h"

namespace platform {

HeadlessHost::HeadlessHost(HostClock& clock, std::vector<ScriptItem> script, const console::GlyphSource& glyphs,
                           const std::atomic<bool>& terminate, WhenScriptEnds script_end)
    : glyphs_(glyphs),
      terminate_(terminate),
      script_end_(script_end),
      script_(std::move(script), clock, [this](const std::string& file) { dump_screen(file); }) {}

void HeadlessHost::read_keys(console::KeyQueue& keys, Reading reading) {
  // The termination flag wins over any keys still in the script, and Reading::everything takes no
  // script key at all.
  if (terminate_.load()) return keys.request_end();
  if (reading == Reading::everything) return;
  const std::optional<console::KeyEvent> key = script_.peek_key();
  if (!key) {
    // A running wait also offers no key, so the end is asked for only once nothing at all is left
    // in the script.
    if (script_.exhausted() && script_end_ == WhenScriptEnds::end_program) {
      script_used_up_ = true;
      keys.request_end();
    }
    return;
  }
  // Reading::key takes the next key; any other reading takes it only when it is urgent, leaving a
  // plain key for a later key read.
  if (reading == Reading::key || console::KeyQueue::urgent(*key)) keys.push(*script_.next_key());
}

void HeadlessHost::wait_for_event(std::chrono::nanoseconds limit) { wait_for_input_or_wake_up(-1, limit); }

std::optional<double> HeadlessHost::work_due() const {
  if (script_end_ == WhenScriptEnds::run_on && script_.exhausted()) return std::nullopt;
  return script_.next_change();
}

bool HeadlessHost::key_can_come() { return !terminate_.load() && script_.holds_key(); }

// A dump that cannot be written is reported and the run goes on: the
// program itself never depends on it.
void HeadlessHost::dump_screen(const std::string& file) const {
  if (!screen_) return;
  try {
    write_screen_dump(*screen_, glyphs_, file);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
  }
}

}  // namespace platform
