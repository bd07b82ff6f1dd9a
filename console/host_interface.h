#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/types.h"

namespace console {

class KeyQueue;
class Screen;
class ScreenDamage;

// The 8x16 pictures of the 256 PC characters; row 0 is the top, bit 7 the
// leftmost pixel.
using Glyph = std::array<std::uint8_t, 16>;

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual const Glyph& glyph(std::uint8_t character) const = 0;
};

// Where the screen model is shown, and the bell.
class Display {
 public:
  virtual ~Display() = default;
  // The screen model to show, and the record of where its picture changed,
  // which the display clears as it shows the changes; called once by the
  // console.
  virtual void attach(const Screen& screen, ScreenDamage& damage) = 0;
  // Shows what changed, when the display is due for it. Called whenever the
  // program reads keys, waits or reads the clock.
  virtual void present() = 0;
  virtual void bell() = 0;
  // Whether the display can show the 640x480 16-colour chart mode.
  virtual bool chart_mode_available() = 0;
  // The program has ended and the screen model, still there, holds its
  // final picture: a display that leaves it in view takes it now.
  virtual void program_ended() {}
};

// Where typed keys come from. The console keeps them in its key queue; a
// source only adds what it reads.
class KeySource {
 public:
  // Why the console reads: a program asks for a key, the console looks for
  // an urgent key only, or every key typed so far is about to be thrown
  // away.
  enum class Reading { key, urgent_key, everything };

  virtual ~KeySource() = default;
  // Adds the keys typed since the last reading to `keys`, in order, or asks
  // it to end the program when the source has ended.
  virtual void read_keys(KeyQueue& keys, Reading reading) = 0;
  // Whether a key can still come to end the fault report's pause.
  virtual bool key_can_come() = 0;
  // Whether the program has been asked to end (a termination signal, a
  // closed window): every wait then ends as a break does.
  virtual bool end_requested() = 0;
};

// The host clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;
  // Seconds since the start; never goes back, and on a virtual clock
  // advances only as the program waits.
  virtual double seconds_since_start() = 0;
  // One step of a polling loop: lets time pass without spinning a core,
  // until the clock's next hundredth or an event (a key, a window or
  // terminal event, an end request) at the latest.
  virtual void idle() = 0;
  // One step of a polling loop that has nothing to do of its own before
  // the given hundredth of the day, or, without one, before a key comes:
  // only an event ends it sooner. A clock may end it sooner, never later.
  virtual void idle_until(std::optional<DayHundredth> moment) = 0;
};

// The machine the console runs on, in its three roles.
struct ConsoleHost {
  Display& display;
  KeySource& keys;
  Clock& clock;
};

}  // namespace console
