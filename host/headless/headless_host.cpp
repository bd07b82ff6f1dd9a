#include "host/headless/headless_host.h"

#include <iostream>
#include <stdexcept>
#include <utility>

#include "host/picture/screen_dump.h"

namespace host {
namespace {

constexpr console::KeyEvent terminate_event{console::KeyEvent::Kind::terminate, 0};

}  // namespace

HeadlessHost::HeadlessHost(HostClock& clock, std::vector<ScriptItem> script, const console::GlyphSource& glyphs,
                           const std::atomic<bool>& terminate)
    : clock_(clock),
      glyphs_(glyphs),
      terminate_(terminate),
      script_(std::move(script), clock, [this](const std::string& file) { dump_screen(file); }) {}

std::optional<console::KeyEvent> HeadlessHost::next_key() {
  if (terminate_.load()) return terminate_event;
  std::optional<console::KeyEvent> key = script_.next_key();
  if (!key && script_.exhausted()) return terminate_event;
  return key;
}

// A break or pause key the script offers now is taken out as it is
// reported, since the program acts on it at once.
console::ConsoleHost::Urgent HeadlessHost::urgent() {
  if (terminate_.load()) return Urgent::terminate;
  std::optional<console::KeyEvent> key = script_.peek_key();
  if (!key) return script_.exhausted() ? Urgent::terminate : Urgent::none;
  Urgent request = Urgent::none;
  if (key->kind == console::KeyEvent::Kind::ctrl_break) request = Urgent::ctrl_break;
  if (key->kind == console::KeyEvent::Kind::ctrl_numlock) request = Urgent::pause;
  if (request != Urgent::none) script_.next_key();
  return request;
}

bool HeadlessHost::pause_before_exit() { return !terminate_.load() && script_.holds_key(); }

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

}  // namespace host
