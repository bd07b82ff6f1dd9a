#pragma once

#include <functional>
#include <string>

#include "console/key.h"

namespace console {

class Screen;

// The keys as the console reads them, one per call.
using NextKey = std::function<Key()>;

// Lets the user type and edit one line from the cursor onwards, echoing it on
// the screen, until Enter; returns the entry (at most 255 characters) with
// the cursor after its last character. Ctrl+C and Ctrl+Break throw
// UserBreak.
std::string edit_line(Screen& screen, const NextKey& next_key, const std::function<void()>& beep);

}  // namespace console
