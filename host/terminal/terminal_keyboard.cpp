#include "host/terminal/terminal_keyboard.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "host/terminal/escape_sequences.h"

namespace host {
namespace {

using console::KeyEvent;

constexpr char32_t esc = 27;
constexpr int lowest_modifier = 2, highest_modifier = 8;

// The code ncurses uses for a terminfo key capability, or 0.
int code_of_capability(const std::string& name) {
  const char* sequence = tigetstr(name.c_str());
  if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) return 0;
  return key_defined(sequence);
}

}  // namespace

TerminalKeyboard::TerminalKeyboard() {
  for (const ExtensionKey& extension : extension_keys()) {
    for (int modifier = lowest_modifier; modifier <= highest_modifier; ++modifier) {
      const int code = code_of_capability(extension.name + std::to_string(modifier));
      if (code > 0) codes_.add(code, with_modifier(extension.key, modifier));
    }
  }
}

bool TerminalKeyboard::read_typed() {
  bool resized = false;
  std::u32string typed;  // characters not yet decoded: an escape sequence may span several
  wint_t c = 0;
  for (int got = get_wch(&c); got != ERR; got = get_wch(&c)) {
    if (got == KEY_CODE_YES) {
      decode_characters(typed);
      if (c == KEY_RESIZE) resized = true;
      if (const auto key = codes_.key(int(c))) keys_.push_back(*key);
    } else {
      typed += char32_t(c);
    }
  }
  decode_characters(typed);
  return resized;
}

void TerminalKeyboard::decode_characters(std::u32string& typed) {
  std::u32string_view rest = typed;
  while (!rest.empty()) {
    std::optional<KeyEvent> key;
    std::size_t length = 1;
    if (rest.front() == esc) {
      const EscapeKey escape = decode_escape(rest);
      key = escape.key;
      length = escape.length;
    } else {
      key = key_from_character(rest.front());
    }
    if (key) keys_.push_back(*key);
    rest.remove_prefix(length);
  }
  typed.clear();
}

void TerminalKeyboard::hand_over(console::KeyQueue& keys) {
  for (const KeyEvent& key : keys_) keys.push(key);
  keys_.clear();
}

void TerminalKeyboard::wait_for_typing(std::chrono::microseconds limit) const {
  pollfd typed{STDIN_FILENO, POLLIN, 0};
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
  poll(&typed, 1, int(milliseconds));
}

}  // namespace host
