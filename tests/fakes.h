#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/file_system.h"
#include "console/host_interface.h"
#include "console/key_queue.h"
#include "console/types.h"

namespace fakes {

// The 80 characters of one screen row, blanks included.
std::string row_text(const console::Screen& screen, int row);

// Glyphs that tell characters apart: even rows hold the character code,
// odd rows its complement, so every cell has lit and dark pixels.
class FakeGlyphs : public console::GlyphSource {
 public:
  FakeGlyphs();
  const console::Glyph& glyph(std::uint8_t character) const override;

 private:
  std::array<console::Glyph, 256> glyphs_{};
};

// A machine for the console driven by the test, in all three roles: typed
// keys (some only after a number of idle steps), a settable clock that each
// idle step advances by a hundredth, and records of what the console asked
// of it.
class FakeHost : public console::Display, public console::KeySource, public console::Clock {
 public:
  void attach(const console::Screen& screen, console::ScreenDamage&) override { attached = &screen; }
  void present() override {}
  void bell() override { ++bells; }
  bool chart_mode_available() override { return chart_available; }

  // Hands over the keys typed by now; a reading before keys are thrown
  // away counts as a discard.
  void read_keys(console::KeyQueue& keys, Reading reading) override;
  bool key_can_come() override { return pause_at_exit; }

  console::DateTime now() override { return clock; }
  // Each idle step is a hundredth of a second.
  double seconds_since_start() override { return idle_steps * 0.01; }
  // Throws once a test has waited implausibly long, so a missing key fails
  // the test instead of hanging it.
  void idle() override;
  // An idle step all the same, its moment recorded.
  void idle_until(std::optional<console::DayHundredth> moment) override;
  // Once requested, as after a termination signal, every key read is an
  // end request.
  bool end_requested() override;

  console::ConsoleHost roles() { return {*this, *this, *this}; }

  // A key typed now, or typed once the given number of further idle steps
  // have passed.
  void type(console::KeyEvent key, int after_idle_steps = 0);
  // Each character typed as a plain key.
  void type_text(std::string_view text);
  // Keys typed that the console has not taken yet.
  std::size_t keys_not_taken() const { return typed_.size(); }
  // A termination signal that arrives once the given number of further idle
  // steps have passed.
  void request_end(int after_idle_steps = 0) { end_requested_at_ = idle_steps + after_idle_steps; }

  const console::Screen* attached = nullptr;
  console::DateTime clock{};
  int idle_steps = 0;
  // The moments of the idle steps that named one, or none for a key.
  std::vector<std::optional<console::DayHundredth>> idle_moments;
  int idle_limit = 1'000'000;
  int bells = 0;
  int discards = 0;
  bool chart_available = true;
  bool pause_at_exit = false;
  // When false, keys are handed over only when the program asks for a key,
  // so that break and pause keys are acted on as they are read in turn.
  bool reports_urgent = true;

 private:
  struct Typed {
    console::KeyEvent key;
    int ready_at_step;
  };
  std::deque<Typed> typed_;
  std::optional<int> end_requested_at_;
};

// Reads keys from a key source as the console does, for tests of a source.
struct KeyReader {
  explicit KeyReader(console::KeySource& source_in) : source(source_in) {}
  std::optional<console::KeyEvent> next_key() {
    source.read_keys(queue, console::KeySource::Reading::key);
    return queue.take();
  }
  std::optional<console::KeyEvent> urgent_key() {
    source.read_keys(queue, console::KeySource::Reading::urgent_key);
    return queue.take_urgent();
  }
  void discard() {
    source.read_keys(queue, console::KeySource::Reading::everything);
    queue.discard();
  }

  console::KeySource& source;
  console::KeyQueue queue;
};

// Files held in memory, on a monotonic clock that stands until the test
// moves it. A capacity makes writes beyond it short, as on a full disk; with
// a fault beyond it the write that comes up short takes what fits and then
// throws that fault, as the host's files do (a full disk, a file size limit,
// an I/O error).
class FakeFileSystem : public console::FileSystem {
 public:
  std::unique_ptr<console::HostFile> open_for_update(const std::string& path) override;
  bool is_regular_file(const std::string& path) override { return exists(path); }
  double monotonic_seconds() override { return seconds; }

  std::string contents(const std::string& path) const;
  void set_contents(const std::string& path, std::string_view bytes);
  bool exists(const std::string& path) const { return files_.count(path) != 0; }

  std::optional<std::uint64_t> capacity;
  std::optional<std::string> fault_beyond_capacity;
  int opens = 0;
  int syncs = 0;
  double seconds = 0.0;

 private:
  class File;
  std::map<std::string, std::shared_ptr<std::vector<std::uint8_t>>> files_;
};

// Keys typed and not yet read by the program: those the host still holds and
// those in the console's queue.
inline std::size_t keys_waiting(const FakeHost& host, const console::Console& console) {
  return host.keys_not_taken() + console.typed_keys().size();
}

inline console::ProgramIdentity meter_identity() { return {"voltmon", false, false}; }
inline console::ProgramIdentity recorder_identity() { return {"chartrec", true, true}; }

// A console over the fakes above, for tests that drive it whole.
struct TestConsole {
  explicit TestConsole(console::ProgramIdentity identity = meter_identity())
      : console(host.roles(), glyphs, files, std::move(identity)) {}

  // The 80 characters of a screen row.
  std::string row_text(int row) const;
  // Keys typed and not yet read by the program.
  std::size_t keys_waiting() const { return fakes::keys_waiting(host, console); }

  FakeHost host;
  FakeGlyphs glyphs;
  FakeFileSystem files;
  console::Console console;
};

}  // namespace fakes
