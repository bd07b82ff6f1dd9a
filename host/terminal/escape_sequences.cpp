#include "host/terminal/escape_sequences.h"

#include <string_view>

#include "host/terminal/terminal_keys.h"

namespace host {
namespace {

using console::KeyEvent;

constexpr int no_modifier = 1, shift_modifier = 2, ctrl_modifier = 5, ctrl_shift_modifier = 6;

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

// Esc O and one character.
std::optional<KeyEvent> single_shift_key(char32_t c) {
  if (const auto key = key_of_letter(c)) return with_modifier(*key, no_modifier);
  // rxvt: Esc O a to d are Ctrl with the arrows.
  if (c >= U'a' && c <= U'd') return with_modifier(*key_of_letter(c - U'a' + U'A'), ctrl_modifier);
  return keypad_character(c);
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

std::optional<KeyEvent> control_sequence_key(std::u32string_view parameters, char32_t final) {
  for (const WholeSequence& whole : whole_sequences) {
    if (parameters == whole.parameters && final == whole.final) return with_modifier(whole.key, no_modifier);
  }
  const Parameters p = parse_parameters(parameters);
  if (!p.valid) return std::nullopt;
  if (final == U'Z') return KeyEvent::extended(15);  // Shift+Tab
  if (const auto key = key_of_letter(final)) return with_modifier(*key, p.modifier);
  // rxvt: Esc [ a to d are Shift with the arrows.
  if (final >= U'a' && final <= U'd') return with_modifier(*key_of_letter(final - U'a' + U'A'), shift_modifier);
  const auto key = key_of_number(p.first);
  if (!key) return std::nullopt;
  switch (final) {
    case U'~': return with_modifier(*key, p.modifier);
    case U'^': return with_modifier(*key, ctrl_modifier);  // rxvt
    case U'$': return with_modifier(*key, shift_modifier);
    case U'@': return with_modifier(*key, ctrl_shift_modifier);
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
Match match_control_sequence(std::u32string_view typed) {
  // The Linux console's F1 to F5 are Esc [ [ A to E.
  if (typed.size() > 2 && typed[2] == U'[') {
    if (typed.size() == 3) return partial;
    const char32_t c = typed[3];
    if (c >= U'A' && c <= U'E') return complete(4, KeyEvent::extended(pc_key::function(int(c - U'A') + 1).plain));
    return no_sequence;
  }
  std::size_t end = 2;
  while (end < typed.size() && is_parameter_or_intermediate(typed[end])) ++end;
  if (end == typed.size()) return end < longest_sequence ? partial : no_sequence;
  if (!is_final(typed[end])) return no_sequence;
  return complete(end + 1, control_sequence_key(typed.substr(2, end - 2), typed[end]));
}

// Esc O and one character.
Match match_single_shift(std::u32string_view typed) {
  if (typed.size() == 2) return partial;
  const auto key = single_shift_key(typed[2]);
  return key ? complete(3, key) : no_sequence;
}

Match match_sequence(std::u32string_view typed) {
  if (typed.size() < 2) return partial;
  if (typed[1] == U'[') return match_control_sequence(typed);
  if (typed[1] == U'O') return match_single_shift(typed);
  return no_sequence;
}

}  // namespace

std::optional<EscapeKey> decode_escape(std::u32string_view typed, bool more_may_follow) {
  const Match match = match_sequence(typed);
  if (match.status == Match::Status::complete) return EscapeKey{match.length, match.key};
  if (match.status == Match::Status::partial && more_may_follow) return std::nullopt;
  return EscapeKey{1, KeyEvent::character(27)};
}

}  // namespace host
