#include "console/console.h"

namespace console {

namespace {

using Kind = KeyEvent::Kind;

// The key a program sees: a key with a character gives that character, any
// other key its scan code (0 for an unwatched Ctrl+Break).
Key typed_key(const KeyEvent& key) {
  if (key.kind == Kind::character) return Key::character(static_cast<char>(key.code));
  return Key::extended(key.kind == Kind::extended ? key.code : scan::ctrl_break);
}

}  // namespace

std::optional<Key> Console::poll_key() {
  const auto key = poll_key_event();
  if (!key) return std::nullopt;
  return typed_key(*key);
}

Key Console::wait_key() { return typed_key(wait_key_event()); }

std::optional<KeyEvent> Console::poll_key_event() {
  check_break_keys();
  return read_key_event();
}

KeyEvent Console::wait_key_event() {
  for (;;) {
    if (const auto key = poll_key_event()) {
      return *key;
    }
    idle_until_key();
  }
}

// The next key the program sees. Break and pause requests read in turn act
// here when the program watches them; otherwise Ctrl+Break is an ordinary
// extended key and Ctrl+Num Lock is nothing at all.
std::optional<KeyEvent> Console::read_key_event() {
  for (;;) {
    const auto key = next_typed_key();
    if (!key) {
      return std::nullopt;
    }
    switch (key->kind) {
      case Kind::terminate:
        throw UserBreak();
      case Kind::ctrl_break:
        if (identity_.watches_break_keys) break_program();
        return key;
      case Kind::ctrl_numlock:
        if (identity_.watches_break_keys) pause_until_key();
        continue;
      case Kind::character:
      case Kind::extended:
        return key;
    }
  }
}

// Acts on a break or pause request ahead of keys typed earlier.
void Console::check_break_keys() {
  if (!identity_.watches_break_keys) {
    return;
  }
  host_.display.present();
  host_.keys.read_keys(keys_, KeySource::Reading::urgent_key);
  const auto key = keys_.take_urgent();
  if (!key) {
    return;
  }
  switch (key->kind) {
    case Kind::terminate:
      throw UserBreak();
    case Kind::ctrl_break:
      break_program();
    case Kind::ctrl_numlock:
      pause_until_key();
      return;
    case Kind::character:
    case Kind::extended:
      return;
  }
}

// The display is brought up to date whenever keys are read.
std::optional<KeyEvent> Console::next_typed_key() {
  host_.display.present();
  host_.keys.read_keys(keys_, KeySource::Reading::key);
  return keys_.take();
}

void Console::discard_typed_keys() {
  host_.keys.read_keys(keys_, KeySource::Reading::everything);
  keys_.discard();
}

void Console::break_program() {
  discard_typed_keys();
  throw UserBreak();
}

// The key that ends the pause is not delivered to the program.
void Console::pause_until_key() {
  pause_told_(true);
  struct EndTold {
    const std::function<void(bool)>& told;
    ~EndTold() { told(false); }
  } end_told{pause_told_};
  for (;;) {
    const auto key = next_typed_key();
    if (!key) {
      idle_step(std::nullopt);
      continue;
    }
    switch (key->kind) {
      case Kind::terminate:
        throw UserBreak();
      case Kind::ctrl_break:
        break_program();
      case Kind::ctrl_numlock:
        continue;
      case Kind::character:
      case Kind::extended:
        return;
    }
  }
}

}  // namespace console
