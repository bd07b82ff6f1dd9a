/*
 * Builds the one list of named keys from the pc_keys rows and resolves key-script names against
 * it. named_key tries each modifier prefix, compares the rest of the name with each row's name
 * ignoring ASCII case, and returns that row's event for the modifier through with().
 * key_names_text lists the names for --help, giving the function keys as a single range.
 */
#include "console/pc_keys.h"

#include <algorithm>
#include <array>
#include <vector>


namespace console {
namespace {

using namespace pc_keys;

const std::vector<PcKey>& all_keys() {
  // Built once, on the first call; the function keys sit after Delete and before Break, NumLock
  // and C.
  static const std::vector<PcKey> keys = [] {
    std::vector<PcKey> list{enter, esc, backspace, tab, space, up, down, left, right, home, end, page_up, page_down,
                            insert, del};
    list.insert(list.end(), std::begin(function_keys), std::end(function_keys));
    list.push_back(break_key);
    list.push_back(num_lock);
    list.push_back(letter_c);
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

// The chosen event may be empty, as with Alt+Space, and named_key then returns none for a name it
// knows.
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

}  // namespace

std::span<const PcKey> named_pc_keys() { return all_keys(); }

std::optional<KeyEvent> named_key(std::string_view name) {
  for (const Modifier& modifier : modifiers) {
    // The empty prefix is tried first, with the whole name; a name no longer than a prefix, such
    // as "Ctrl+", is skipped for that prefix.
    if (name.size() <= modifier.prefix.size() || !same_name(name.substr(0, modifier.prefix.size()), modifier.prefix)) {
      continue;
    }
    const std::string_view rest = name.substr(modifier.prefix.size());
    for (const PcKey& key : all_keys()) {
      if (same_name(rest, key.name)) return with(key, modifier.held);
    }
  }
  return std::nullopt;
}

std::string key_names_text() {
  std::string text;
  for (const PcKey& key : named_pc_keys()) {
    // Rows without a plain event (Break, NumLock, C) are written after the list, and so are names
    // starting with F, the function keys, which are shown as a range.
    if (!key.plain || key.name.starts_with('F')) continue;
    // Appended piece by piece: GCC 12's optimiser warns of an overlap that
    // cannot happen in a literal plus a temporary string.
    text.append("{").append(key.name).append("} ");
  }
  // std::end(function_keys)[-1] is the last row, F12.
  text.append("{").append(function_keys[0].name).append("}..{").append(std::end(function_keys)[-1].name).append("}");
  text.append(", each also after Shift+, Ctrl+ or Alt+ ({Ctrl+Left}); {Ctrl+").append(break_key.name);
  text.append("} {Ctrl+").append(num_lock.name).append("} {Ctrl+").append(letter_c.name).append("}");
  return text;
}

}  // namespace console
