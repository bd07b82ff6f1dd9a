#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "console/types.h"

namespace host {

// One key read from the characters that follow an Esc.
struct EscapeKey {
  std::size_t length = 1;                 // characters used, the Esc included
  std::optional<console::KeyEvent> key;   // none: a sequence that stands for no PC key
};

// Reads the key at the start of `typed`, which begins with Esc and holds
// every character typed so far: a lone Esc is the Esc key, Esc with a
// letter or digit is that key with Alt, and the cursor and function key
// sequences of xterm-style terminals and the Linux console are their PC
// keys. A sequence cut short or unknown (a reply from the terminal, say) is
// used up without a key, so that no stray Esc reaches the program.
EscapeKey decode_escape(std::u32string_view typed);

}  // namespace host
