#pragma once

#include "chartrec/recorder.h"

namespace chartrec {

// Draws the menu, takes a key and acts on it, again and again, until the
// start rule lets a recording begin (run flags set, board found); Esc ends
// the program.
void configuration_menu(Recorder& r);

}  // namespace chartrec
