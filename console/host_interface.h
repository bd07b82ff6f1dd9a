#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/types.h"

namespace console {

class Screen;

// The 8x16 pictures of the 256 PC characters; row 0 is the top, bit 7 the
// leftmost pixel.
using Glyph = std::array<std::uint8_t, 16>;

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual const Glyph& glyph(std::uint8_t character) const = 0;
};

// What the console needs from the machine it runs on: keys, a clock, a bell,
// and someone who shows the screen model.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  // The screen model that the host shows; called once by the console.
  virtual void attach(const Screen& screen) = 0;

  // The next key typed, if one is waiting; never blocks. Break, pause and
  // terminate requests arrive here in order like any key.
  virtual std::optional<KeyEvent> next_key() = 0;
  // A break, pause or end request typed but not yet read, so that a program
  // watching for it can act on it ahead of keys typed earlier. Reporting a
  // request takes it out of the typed keys; the other keys stay in order.
  // Only a program that watches the break keys asks.
  enum class Urgent { none, ctrl_break, pause, terminate };
  virtual Urgent urgent() = 0;
  // Throws away keys already typed but not yet read.
  virtual void discard_typed_keys() = 0;

  // One step of a polling loop: lets time pass without spinning a core.
  virtual void idle() = 0;
  // Whether the program has been asked to end (a termination signal, a
  // closed window): every wait then ends as a break does.
  virtual bool end_requested() = 0;
  virtual DateTime now() = 0;

  virtual void bell() = 0;
  // Whether the display can show the 640x480 16-colour chart mode.
  virtual bool chart_mode_available() = 0;
  // Whether the fault report should wait for a key before the end.
  virtual bool pause_before_exit() = 0;
  // The program has ended and the screen model, still there, holds its
  // final picture: a host that leaves it in view takes it now.
  virtual void program_ended() {}
};

}  // namespace console
