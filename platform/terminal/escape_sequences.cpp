#include "platform/terminal/escape_sequences.h"

#include <string_view>

#include "platform/terminal/terminal_keys.h"

namespace platform {
namespace {

using console::KeyEvent;

constexpr int no_modifier = 1, shift_modifier = 2, ctrl_modifier = 5, ctrl_shift_modifier = 6;
constexpr char32_t esc = 27, tab = 9;

// The key with the modifiers of a modifier number, and Alt besides when an
// Esc came before the sequence.
KeyEvent press(PcKey key, int modifier, bool alt) {
  constexpr int alt_bit = 2;
  const int held = (modifier > 1 ? modifier - 1 : 0) | (alt ? alt_bit : 0);
  return with_modifier(key, held + 1);
}

bool is_parameter_or_intermediate(char32_t c) { return c >= 0x20 && c <= 0x3F; }
bool is_final(char32_t c) { return c >= 0x40 && c <= 0x7E; }

// Cursor and function keys named by a final letter (Esc [ A, Esc O P, ...).
std::optional<PcKey> key_of_letter(char32_t c) {
  switch (c) {
    case U'A': return pc_key::up;
    case U'B': return pc_key::down;
    case U'C': return pc_key::right;
    case U'D': return pc_key::left;
    case U'H': return pc_key::home;
    case U'F': return pc_key::end;
    case U'P': return pc_key::function(1);
    case U'Q': return pc_key::function(2);
    case U'R': return pc_key::function(3);
    case U'S': return pc_key::function(4);
    default: return std::nullopt;
  }
}

// Keys named by a number before "~" (Esc [ 3 ~ is Delete).
std::optional<PcKey> key_of_number(int n) {
  switch (n) {
    case 1: case 7: return pc_key::home;
    case 2: return pc_key::insert;
    case 3: return pc_key::del;
    case 4: case 8: return pc_key::end;
    case 5: return pc_key::page_up;
    case 6: return pc_key::page_down;
    default: break;
  }
  if (n >= 11 && n <= 15) return pc_key::function(n - 10);
  if (n >= 17 && n <= 21) return pc_key::function(n - 11);
  if (n == 23 || n == 24) return pc_key::function(n - 12);
  return std::nullopt;
}

// The characters of the keypad in its application mode (Esc O p is 0).
std::optional<KeyEvent> keypad_character(char32_t c) {
  static constexpr std::u32string_view finals = U"pqrstuvwxyjklmnoXM";
  static constexpr std::string_view characters = "0123456789*+,-./=\r";
  const auto at = finals.find(c);
  if (at == std::u32string_view::npos) return std::nullopt;
  return KeyEvent::character(std::uint8_t(characters[at]));
}

// The numbers of a control sequence: "1;5" gives 1 and 5. Private markers
// (the "?" of a terminal's reply) make the sequence one that is no key.
struct Parameters {
  int first = 1;
  int modifier = 1;
  bool valid = true;
};

Parameters parse_parameters(std::u32string_view text) {
  Parameters p;
  int index = 0;
  int value = -1;
  const auto store = [&] {
    if (value >= 0) (index == 0 ? p.first : p.modifier) = value;
    value = -1;
    ++index;
  };
  for (char32_t c : text) {
    if (c == U';') {
      store();
    } else if (c >= U'0' && c <= U'9' && value < 1000) {
      value = (value < 0 ? 0 : value * 10) + int(c - U'0');
    } else {
      p.valid = false;
    }
  }
  store();
  p.valid = p.valid && index <= 2;
  return p;
}

// Whole sequences that name a key apart from the letter and number rules:
// st with the keypad in numeric mode sends Esc [ P for Delete (with
// parameters, P is F1) and Esc [ 4 h for Insert.
struct WholeSequence {
  std::u32string_view parameters;
  char32_t final;
  PcKey key;
};
constexpr WholeSequence whole_sequences[] = {
    {U"", U'P', pc_key::del},
    {U"4", U'h', pc_key::insert},
};

std::optional<KeyEvent> control_sequence_key(std::u32string_view parameters, char32_t final, bool alt) {
  for (const WholeSequence& whole : whole_sequences) {
    if (parameters == whole.parameters && final == whole.final) return press(whole.key, no_modifier, alt);
  }
  const Parameters p = parse_parameters(parameters);
  if (!p.valid) return std::nullopt;
  if (final == U'Z') return alt ? alt_key_from_character(tab) : KeyEvent::extended(15);  // Shift+Tab
  if (const auto key = key_of_letter(final)) return press(*key, p.modifier, alt);
  // rxvt: Esc [ a to d are Shift with the arrows.
  if (final >= U'a' && final <= U'd') return press(*key_of_letter(final - U'a' + U'A'), shift_modifier, alt);
  const auto key = key_of_number(p.first);
  if (!key) return std::nullopt;
  switch (final) {
    case U'~': return press(*key, p.modifier, alt);
    case U'^': return press(*key, ctrl_modifier, alt);  // rxvt
    case U'$': return press(*key, shift_modifier, alt);
    case U'@': return press(*key, ctrl_shift_modifier, alt);
    default: return std::nullopt;
  }
}

// How far the characters after an Esc go towards a key sequence.
struct Match {
  enum class Status { complete, partial, none };
  Status status = Status::none;
  std::size_t length = 0;
  std::optional<KeyEvent> key;
};

constexpr Match partial{Match::Status::partial, 0, std::nullopt};
constexpr Match no_sequence{Match::Status::none, 0, std::nullopt};
Match complete(std::size_t length, std::optional<KeyEvent> key) { return {Match::Status::complete, length, key}; }

// No key sequence is this long; a longer run of parameters is typed text.
constexpr std::size_t longest_sequence = 16;

// Esc [ ...: parameters, then a final character.
Match match_control_sequence(std::u32string_view typed, bool alt) {
  // The Linux console's F1 to F5 are Esc [ [ A to E.
  if (typed.size() > 2 && typed[2] == U'[') {
    if (typed.size() == 3) return partial;
    const char32_t c = typed[3];
    if (c >= U'A' && c <= U'E') return complete(4, press(pc_key::function(int(c - U'A') + 1), no_modifier, alt));
    return no_sequence;
  }
  std::size_t end = 2;
  while (end < typed.size() && is_parameter_or_intermediate(typed[end])) ++end;
  if (end == typed.size()) return end < longest_sequence ? partial : no_sequence;
  if (!is_final(typed[end])) return no_sequence;
  return complete(end + 1, control_sequence_key(typed.substr(2, end - 2), typed[end], alt));
}

// Esc O and one character.
Match match_single_shift(std::u32string_view typed, bool alt) {
  if (typed.size() == 2) return partial;
  const char32_t c = typed[2];
  if (const auto key = key_of_letter(c)) return complete(3, press(*key, no_modifier, alt));
  // rxvt: Esc O a to d are Ctrl with the arrows.
  if (c >= U'a' && c <= U'd') return complete(3, press(*key_of_letter(c - U'a' + U'A'), ctrl_modifier, alt));
  const auto keypad = keypad_character(c);
  if (!keypad) return no_sequence;
  // Alt with the keypad types nothing here.
  return complete(3, alt ? std::nullopt : keypad);
}

// A key sequence at the start of `typed`, which begins with Esc; `alt` when
// another Esc came before it.
Match match_sequence(std::u32string_view typed, bool alt) {
  if (typed.size() < 2) return partial;
  if (typed[1] == U'[') return match_control_sequence(typed, alt);
  if (typed[1] == U'O') return match_single_shift(typed, alt);
  return no_sequence;
}

// Esc and the characters that came with it, no key sequence: Alt with the
// key that follows, whether a character or a whole sequence.
std::optional<EscapeKey> alt_with_next_key(std::u32string_view typed, bool more_may_follow) {
  if (typed[1] == esc) {
    const Match match = match_sequence(typed.substr(1), true);
    if (match.status == Match::Status::complete) return EscapeKey{1 + match.length, match.key};
    if (match.status == Match::Status::partial && more_may_follow) return std::nullopt;
  }
  return EscapeKey{2, alt_key_from_character(typed[1])};
}

}  // namespace

std::optional<EscapeKey> decode_escape(std::u32string_view typed, bool more_may_follow) {
  const Match match = match_sequence(typed, false);
  if (match.status == Match::Status::complete) return EscapeKey{match.length, match.key};
  if (match.status == Match::Status::partial && more_may_follow) return std::nullopt;
  if (typed.size() == 1) return EscapeKey{1, KeyEvent::character(std::uint8_t(esc))};
  return alt_with_next_key(typed, more_may_follow);
}

}  // namespace platform
