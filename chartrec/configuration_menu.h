#pragma once

#include "chartrec/recorder.h"

namespace chartrec {

// Draws the menu, takes a key and acts on it, again and again, until the
// start rule lets a recording begin (run flags set, board found); Esc ends
// the program.
void configuration_menu(Recorder& r);

// The start rule's last steps once the board has answered: a cleared
// screen, and the two-channel mode and selected channel for the channels on.
void set_run_flags(Recorder& r);

}  // namespace chartrec
