#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "console/types.h"

namespace platform {

// One key read from the characters that begin with an Esc.
struct EscapeKey {
  std::size_t length = 1;                 // characters used, the Esc included
  std::optional<console::KeyEvent> key;   // none: a sequence that stands for no PC key
};

// Reads the key at the start of `typed`, which begins with Esc and holds
// only what arrived together with that Esc. A complete cursor, editing or
// function key sequence of xterm-style terminals, rxvt or the Linux console
// is its PC key; a complete control sequence that is no PC key (a terminal's
// reply, say) is used up without a key. Esc with anything else is Alt with
// the key that follows, a character or a whole sequence, as terminals send
// Alt; Esc alone is the Esc key.
// None while `typed` is the start of something longer and more may follow.
std::optional<EscapeKey> decode_escape(std::u32string_view typed, bool more_may_follow);

}  // namespace platform
