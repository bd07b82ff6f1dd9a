#pragma once

#include <functional>
#include <string>

namespace console {

class Screen;

// Key texts as the console reads them: one character, or code 0 followed by
// the scan code of a key without a character ("\0\0" for Ctrl+Break).
using KeyTextSource = std::function<std::string()>;

// Lets the user type and edit one line from the cursor onwards, echoing it on
// the screen, until Enter; returns the entry (at most 255 characters) with
// the cursor after its last character. Ctrl+C and Ctrl+Break throw
// UserBreak.
std::string edit_line(Screen& screen, const KeyTextSource& next_key, const std::function<void()>& beep);

}  // namespace console
