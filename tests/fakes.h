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

// A console host driven by the test: typed keys (some only after a number
// of idle steps), a settable clock that each idle step advances by a
// hundredth, and records of what the console asked of it.
class FakeHost : public console::ConsoleHost {
 public:
  void attach(const console::Screen& screen) override { attached = &screen; }
  std::optional<console::KeyEvent> next_key() override;
  // Takes the earliest break, pause or end request out of the typed keys.
  Urgent urgent() override;
  void discard_typed_keys() override;
  // Throws once a test has waited implausibly long, so a missing key fails
  // the test instead of hanging it.
  void idle() override;
  console::DateTime now() override { return clock; }
  void bell() override { ++bells; }
  bool chart_mode_available() override { return chart_available; }
  bool pause_before_exit() override { return pause_at_exit; }
  // Once requested, as after a termination signal, every key read is an
  // end request.
  bool end_requested() override;

  // A key typed now, or typed once the given number of further idle steps
  // have passed.
  void type(console::KeyEvent key, int after_idle_steps = 0);
  // Each character typed as a plain key.
  void type_text(std::string_view text);
  // A termination signal that arrives once the given number of further idle
  // steps have passed.
  void request_end(int after_idle_steps = 0) { end_requested_at_ = idle_steps + after_idle_steps; }
  std::size_t keys_waiting() const { return typed_.size(); }

  const console::Screen* attached = nullptr;
  console::DateTime clock{};
  int idle_steps = 0;
  int idle_limit = 1'000'000;
  int bells = 0;
  int discards = 0;
  bool chart_available = true;
  bool pause_at_exit = false;
  // When false, requests are only delivered in turn by next_key.
  bool reports_urgent = true;

 private:
  struct Typed {
    console::KeyEvent key;
    int ready_at_step;
  };
  std::deque<Typed> typed_;
  std::optional<int> end_requested_at_;
};

// Files held in memory. A capacity makes writes beyond it short, as on a
// full disk; with full_disk_throws the write that comes up short takes what
// fits and then fails, as the host's files do.
class FakeFileSystem : public console::FileSystem {
 public:
  std::unique_ptr<console::HostFile> open_for_update(const std::string& path) override;

  std::string contents(const std::string& path) const;
  void set_contents(const std::string& path, std::string_view bytes);
  bool exists(const std::string& path) const { return files_.count(path) != 0; }

  std::optional<std::uint64_t> capacity;
  bool full_disk_throws = false;
  int opens = 0;
  int syncs = 0;

 private:
  class File;
  std::map<std::string, std::shared_ptr<std::vector<std::uint8_t>>> files_;
};

inline console::ProgramIdentity meter_identity() { return {"voltmon", false, false}; }
inline console::ProgramIdentity recorder_identity() { return {"chartrec", true, true}; }

// A console over the fakes above, for tests that drive it whole.
struct TestConsole {
  explicit TestConsole(console::ProgramIdentity identity = meter_identity())
      : console(host, glyphs, files, std::move(identity)) {}

  // The 80 characters of a screen row.
  std::string row_text(int row) const;

  FakeHost host;
  FakeGlyphs glyphs;
  FakeFileSystem files;
  console::Console console;
};

}  // namespace fakes
