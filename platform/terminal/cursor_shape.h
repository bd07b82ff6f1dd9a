#pragma once

#include "console/types.h"

namespace platform {

// The shape of the terminal's cursor, where the terminal's description
// says it can be set (its Ss capability): a blinking underline while
// overtyping and a blinking block while inserting, as the window shows
// them. Needs the ncurses session to be open.
class CursorShape {
 public:
  CursorShape();

  // Hiding the cursor leaves its shape alone.
  void show(console::TextCursor cursor);
  // Gives the terminal its own shape back when the shape was changed.
  void restore();

 private:
  const char* set_shape_;
  console::TextCursor last_ = console::TextCursor::hidden;
  bool changed_ = false;
};

}  // namespace platform
