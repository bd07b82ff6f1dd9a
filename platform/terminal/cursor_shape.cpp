#include "platform/terminal/cursor_shape.h"

#include <curses.h>

#include "platform/terminal/terminal_session.h"

namespace platform {
namespace {

// Shapes as the set-cursor-style control sequence numbers them; 0 is the
// terminal's own (where the reset capability, Se, often names a fixed
// shape instead).
constexpr int own_shape = 0, blinking_block = 1, blinking_underline = 3;

}  // namespace

CursorShape::CursorShape() : set_shape_(string_capability("Ss")) {}

void CursorShape::show(console::TextCursor cursor) {
  if (set_shape_ == nullptr || cursor == last_) return;
  last_ = cursor;
  if (cursor == console::TextCursor::hidden) return;
  send_sequence(tiparm(set_shape_, cursor == console::TextCursor::underline ? blinking_underline : blinking_block));
  changed_ = true;
}

void CursorShape::restore() {
  if (!changed_) return;
  send_sequence(tiparm(set_shape_, own_shape));
  changed_ = false;
  last_ = console::TextCursor::hidden;
}

}  // namespace platform
