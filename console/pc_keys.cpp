#include "console/pc_keys.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/pc_alt_keys.h"

namespace console {
namespace {

using namespace pc_keys;

const std::vector<PcKey>& all_keys() {
  static const std::vector<PcKey> keys = [] {
    std::vector<PcKey> list{enter, esc, backspace, tab, space, up, down, left, right, home, end, page_up, page_down,
                            insert, del};
    list.insert(list.end(), std::begin(function_keys), std::end(function_keys));
    list.push_back(break_key);
    list.push_back(num_lock);
    return list;
  }();
  return keys;
}

enum class Held { none, shift, ctrl, alt };

struct Modifier {
  std::string_view prefix;
  Held held;
};

constexpr std::array<Modifier, 4> modifiers = {{{"", Held::none}, {"Shift+", Held::shift}, {"Ctrl+", Held::ctrl},
                                                {"Alt+", Held::alt}}};

const std::optional<KeyEvent>& with(const PcKey& key, Held held) {
  switch (held) {
    case Held::shift: return key.shift;
    case Held::ctrl: return key.ctrl;
    case Held::alt: return key.alt;
    case Held::none: break;
  }
  return key.plain;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, lower, lower);
}

// Ctrl or Alt with a key of the main block that has no row: a letter (Ctrl
// gives its control character), or for Alt any key with an Alt code.
std::optional<KeyEvent> held_with_character(Held held, std::string_view name) {
  if (name.size() != 1) return std::nullopt;
  const char c = lower(name.front());
  if (held == Held::ctrl && c >= 'a' && c <= 'z') return KeyEvent::character(std::uint8_t(c - 'a' + 1));
  if (held == Held::alt) {
    if (const auto code = alt_scan_code(char32_t(static_cast<unsigned char>(c)))) return KeyEvent::extended(*code);
  }
  return std::nullopt;
}

}  // namespace

std::span<const PcKey> named_pc_keys() { return all_keys(); }

std::optional<KeyEvent> named_key(std::string_view name) {
  for (const Modifier& modifier : modifiers) {
    if (name.size() <= modifier.prefix.size() || !same_name(name.substr(0, modifier.prefix.size()), modifier.prefix)) {
      continue;
    }
    const std::string_view rest = name.substr(modifier.prefix.size());
    for (const PcKey& key : all_keys()) {
      if (same_name(rest, key.name)) return with(key, modifier.held);
    }
    if (const auto key = held_with_character(modifier.held, rest)) return key;
  }
  return std::nullopt;
}

std::optional<std::string> key_name(KeyEvent key) {
  for (const Modifier& modifier : modifiers) {
    for (const PcKey& row : all_keys()) {
      if (with(row, modifier.held) == key) return std::string(modifier.prefix) + std::string(row.name);
    }
  }
  if (key.kind == KeyEvent::Kind::character && key.code >= 1 && key.code <= 26) {
    return "Ctrl+" + std::string(1, char('A' + key.code - 1));
  }
  return std::nullopt;
}

std::string key_names_text() {
  std::string text;
  for (const PcKey& key : all_keys()) {
    if (!key.plain || key.name.starts_with('F')) continue;
    text += "{" + std::string(key.name) + "} ";
  }
  text += "{" + std::string(function_keys[0].name) + "}..{" + std::string(std::end(function_keys)[-1].name) + "}";
  text += ", each also after Shift+, Ctrl+ or Alt+ ({Ctrl+Left}); {Ctrl+" + std::string(break_key.name) + "} {Ctrl+" +
          std::string(num_lock.name) + "}; Ctrl+ or Alt+ with a letter ({Ctrl+C})";
  return text;
}

}  // namespace console
