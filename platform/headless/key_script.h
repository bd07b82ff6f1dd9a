#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/types.h"
#include "platform/clocks/host_clock.h"

namespace platform {

// One step of a --keys script: a key, a pause without keys, or a screen dump.
struct ScriptItem {
  enum class Kind { key, wait, dump };
  Kind kind = Kind::key;
  console::KeyEvent key;
  double seconds = 0.0;  // wait
  std::string file;      // dump: the name the dump's files start with
};

// Reads a --keys script; an unknown or malformed brace item is a UsageError.
std::vector<ScriptItem> parse_key_script(std::string_view text);

// A script's keys, offered as the program asks for them. Before each key the
// dumps and waits that stand in front of it are carried out; a wait starts
// when the program first asks past the key before it, and until its time on
// the host clock has passed the program finds no key.
class KeyScript {
 public:
  using DumpAction = std::function<void(const std::string& file)>;

  KeyScript(std::vector<ScriptItem> items, HostClock& clock, DumpAction dump);

  // The key the script offers now, taken from the script.
  std::optional<console::KeyEvent> next_key();
  // The key the script offers now, left in the script.
  std::optional<console::KeyEvent> peek_key();
  // Nothing is left: no key, no wait, no dump.
  bool exhausted() const { return next_ >= items_.size(); }
  // A key is still to come.
  bool holds_key() const;
  // When the script next changes by itself, in seconds since the start:
  // the end of the running wait; otherwise now, as its next item is taken,
  // started or found missing the next time the program asks.
  double next_change() const { return wait_ends_ ? *wait_ends_ : clock_.seconds_since_start(); }

 private:
  // Carries out the dumps and finished waits in front of the next key.
  void carry_out_due_items();

  std::vector<ScriptItem> items_;
  std::size_t next_ = 0;
  std::optional<double> wait_ends_;  // the running wait's end, in seconds since start
  HostClock& clock_;
  DumpAction dump_;
};

}  // namespace platform
