/*
 * Turns a --keys text into script items and plays them back against the host clock.
 * parse_key_script reads plain UTF-8 characters as PC keys, a doubled brace as a literal brace,
 * and braced items as named keys, waits or dumps. KeyScript walks the items with one index,
 * carrying out the dumps and waits in front of each key before it offers the key.
 */
#include "platform/headless/key_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "console/cp437.h"
#include "console/pc_keys.h"
#include "console/usage_error.h"

namespace platform {
namespace {

using console::KeyEvent;

// Folds only ASCII capitals, so "WAIT" and "Wait" both match "wait"; every other byte must be
// equal.
bool same_name(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, {}, lower, lower);
}

ScriptItem key_item(KeyEvent key) { return ScriptItem{ScriptItem::Kind::key, key, 0.0, {}}; }

// The word must be followed by a space: "wait 2" gives "2" and "wait " gives an empty rest, while
// "wait" alone and "waiting" give nothing.
std::optional<std::string_view> after_word(std::string_view item, std::string_view word) {
  if (item.size() <= word.size() || !same_name(item.substr(0, word.size()), word) || item[word.size()] != ' ') {
    return std::nullopt;
  }
  return item.substr(word.size() + 1);
}

double wait_seconds(std::string_view text, std::string_view item) {
  double seconds = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must be the number: "1.5" passes, but "1.5s" leaves characters after it and
  // fails, as do negative, infinite and NaN values.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0.0) {
    throw console::UsageError("bad wait {" + std::string(item) + "} in --keys: seconds must be a number of 0 or more");
  }
  return seconds;
}

// The item named between braces.
ScriptItem braced_item(std::string_view item) {
  if (const std::optional<KeyEvent> key = console::named_key(item)) return key_item(*key);
  if (std::optional<std::string_view> seconds = after_word(item, "wait")) {
    return ScriptItem{ScriptItem::Kind::wait, {}, wait_seconds(*seconds, item), {}};
  }
  if (std::optional<std::string_view> file = after_word(item, "dump")) {
    if (file->empty()) throw console::UsageError("{dump} in --keys needs a file name");
    return ScriptItem{ScriptItem::Kind::dump, {}, 0.0, std::string(*file)};
  }
  throw console::UsageError("unknown key {" + std::string(item) + "} in --keys");
}

// A plain character, written in UTF-8, typed as the PC character that shows it.
KeyEvent plain_key(std::string_view text, std::size_t& position) {
  // start marks where the character began, so the error can quote its bytes.
  const std::size_t start = position;
  std::optional<char32_t> character = console::decode_utf8(text, position);
  if (!character) throw console::UsageError("--keys is not valid UTF-8");
  if (*character < 128) return KeyEvent::character(std::uint8_t(*character));
  std::optional<std::uint8_t> code = console::cp437_from_unicode(*character);
  if (!code) {
    throw console::UsageError("character '" + std::string(text.substr(start, position - start)) +
                     "' in --keys has no PC key");
  }
  return KeyEvent::character(*code);
}

}  // namespace

std::vector<ScriptItem> parse_key_script(std::string_view text) {
  std::vector<ScriptItem> items;
  std::size_t position = 0;
  while (position < text.size()) {
    if (text[position] != '{') {
      items.push_back(key_item(plain_key(text, position)));
    } else if (position + 1 < text.size() && text[position + 1] == '{') {
      items.push_back(key_item(KeyEvent::character('{')));
      position += 2;
    } else {
      // An item runs to the first '}', so "{wait 0.5}x" gives a half-second wait followed by the
      // key 'x'.
      const std::size_t close = text.find('}', position);
      if (close == std::string_view::npos) {
        throw console::UsageError("unclosed '{' in --keys: " + std::string(text.substr(position)));
      }
      items.push_back(braced_item(text.substr(position + 1, close - position - 1)));
      position = close + 1;
    }
  }
  return items;
}

KeyScript::KeyScript(std::vector<ScriptItem> items, HostClock& clock, DumpAction dump)
    : items_(std::move(items)), clock_(clock), dump_(std::move(dump)) {}

void KeyScript::carry_out_due_items() {
  while (!exhausted() && items_[next_].kind != ScriptItem::Kind::key) {
    const ScriptItem& item = items_[next_];
    if (item.kind == ScriptItem::Kind::dump) {
      dump_(item.file);
    } else {
      // A wait's end is fixed from the clock on the first call that reaches it and kept across
      // calls: a 2-second wait reached at 10.0 returns here on every ask until the clock reads
      // 12.0, then is reset for the next wait.
      if (!wait_ends_) wait_ends_ = clock_.seconds_since_start() + item.seconds;
      if (clock_.seconds_since_start() < *wait_ends_) return;
      wait_ends_.reset();
    }
    ++next_;
  }
}

std::optional<console::KeyEvent> KeyScript::peek_key() {
  carry_out_due_items();
  if (exhausted() || items_[next_].kind != ScriptItem::Kind::key) return std::nullopt;
  return items_[next_].key;
}

std::optional<console::KeyEvent> KeyScript::next_key() {
  std::optional<console::KeyEvent> key = peek_key();
  if (key) ++next_;
  return key;
}

// Only keys count: a script left with only waits or dumps holds no key, even though it is not yet
// exhausted.
bool KeyScript::holds_key() const {
  return std::any_of(items_.begin() + std::ptrdiff_t(next_), items_.end(),
                     [](const ScriptItem& item) { return item.kind == ScriptItem::Kind::key; });
}

}  // namespace platform
