/*
 * Implements the test fakes. Glyphs differ for every character. The host hands over typed keys
 * only once their idle step is reached, and each idle step moves its clock by one hundredth. The
 * in-memory file system shares each file's bytes between the map and every opened file, so writes
 * through one open show in later opens and in contents(). FakeHost::idle throws past idle_limit,
 * which ends a test that waits for a key never typed.
 */
#include "tests/fakes.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "console/screen.h"

namespace fakes {

using console::KeyEvent;

std::string row_text(const console::Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= console::Screen::columns; ++column) {
    text += static_cast<char>(screen.cell(row, column).character);
  }
  return text;
}

FakeGlyphs::FakeGlyphs() {
  for (std::size_t c = 0; c < glyphs_.size(); ++c) {
    for (std::size_t row = 0; row < glyphs_[c].size(); ++row) {
      const auto code = static_cast<std::uint8_t>(c);
      // For example, 'A' (65) gives rows 65, 190, 65 and so on, so every glyph has lit and dark
      // pixels and no two glyphs are equal.
      glyphs_[c][row] = row % 2 == 0 ? code : static_cast<std::uint8_t>(~code);
    }
  }
}

const console::Glyph& FakeGlyphs::glyph(std::uint8_t character) const { return glyphs_[character]; }

namespace {

// One hundredth later, across seconds, minutes, hours and the calendar.
void advance_hundredth(console::DateTime& t) {
  // Each unit returns early unless it overflows, so 23:59:59.99 carries through every field to
  // 00:00:00.00 and the next day.
  if (++t.hundredth < 100) return;
  t.hundredth = 0;
  if (++t.second < 60) return;
  t.second = 0;
  if (++t.minute < 60) return;
  t.minute = 0;
  if (++t.hour < 24) return;
  t.hour = 0;
  using namespace std::chrono;
  // The day is stepped through std::chrono calendar types, so month lengths and leap years follow
  // the civil calendar.
  const year_month_day next{sys_days{year{t.year} / month{static_cast<unsigned>(t.month)} /
                                     day{static_cast<unsigned>(t.day)}} +
                            days{1}};
  t.year = static_cast<int>(next.year());
  t.month = static_cast<int>(static_cast<unsigned>(next.month()));
  t.day = static_cast<int>(static_cast<unsigned>(next.day()));
}

}  // namespace

// False until request_end is called, then true from the idle step it named onward.
bool FakeHost::end_requested() { return end_requested_at_ && idle_steps >= *end_requested_at_; }

void FakeHost::read_keys(console::KeyQueue& keys, Reading reading) {
  // The end request goes into the queue before the urgent check below, so an urgent-only reading
  // sees it too.
  if (end_requested()) keys.request_end();
  if (reading == Reading::everything) ++discards;
  // With reports_urgent false, urgent readings hand over nothing, so keys reach the queue only
  // when a key or everything is read.
  if (reading == Reading::urgent_key && !reports_urgent) return;
  // Keys go over in typing order, and the loop stops at the first one not ready yet. A later-ready
  // key therefore holds back every key typed after it.
  while (!typed_.empty() && typed_.front().ready_at_step <= idle_steps) {
    keys.push(typed_.front().key);
    typed_.pop_front();
  }
}

void FakeHost::idle() {
  // The step is counted before the check, so the call that takes idle_steps past idle_limit throws
  // and the clock does not move.
  if (++idle_steps > idle_limit) {
    throw std::runtime_error("fake host: waited for a key that was never typed");
  }
  advance_hundredth(clock);
}

void FakeHost::idle_until(std::optional<console::DayHundredth> moment) {
  idle_moments.push_back(moment);
  idle();
}

void FakeHost::type(KeyEvent key, int after_idle_steps) {
  // The ready step counts from the current idle step; for example, at step 5 a delay of 3 gives
  // step 8.
  typed_.push_back({key, idle_steps + after_idle_steps});
}

void FakeHost::type_text(std::string_view text) {
  for (const char c : text) {
    type(KeyEvent::character(static_cast<std::uint8_t>(c)));
  }
}

class FakeFileSystem::File : public console::HostFile {
 public:
  File(std::shared_ptr<std::vector<std::uint8_t>> bytes, FakeFileSystem& owner)
      : bytes_(std::move(bytes)), owner_(owner) {}

  std::uint64_t size() override { return bytes_->size(); }

  std::size_t read_at(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
    // Reading at or past the end gives 0 bytes, not an error.
    if (offset >= bytes_->size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes_->size() - offset);
    std::copy_n(bytes_->begin() + static_cast<std::ptrdiff_t>(offset), n, data);
    return n;
  }

  std::size_t write(const std::uint8_t* data, std::size_t size) override {
    std::size_t n = size;
    if (owner_.capacity) {
      // Room is what is left below the capacity, or 0 past it. For example, with capacity 10,
      // position 8 and a 5-byte write, n is 2 and the file ends at 10. The fault is then thrown if
      // one is set, or 2 is returned.
      const std::uint64_t room = *owner_.capacity > position_ ? *owner_.capacity - position_ : 0;
      n = static_cast<std::size_t>(std::min<std::uint64_t>(n, room));
    }
    // A write past the end grows the file, and after a seek beyond the end the gap is filled with
    // zero bytes by resize.
    if (position_ + n > bytes_->size()) {
      bytes_->resize(static_cast<std::size_t>(position_ + n));
    }
    std::copy_n(data, n, bytes_->begin() + static_cast<std::ptrdiff_t>(position_));
    position_ += n;
    if (n < size && owner_.fault_beyond_capacity) throw console::Fault(*owner_.fault_beyond_capacity);
    return n;
  }

  // Seeking does not check the size; only a later write grows the file.
  void seek(std::uint64_t offset) override { position_ = offset; }
  // Truncating leaves the position where it was.
  void truncate(std::uint64_t size) override { bytes_->resize(static_cast<std::size_t>(size)); }
  void sync() override { ++owner_.syncs; }

 private:
  std::shared_ptr<std::vector<std::uint8_t>> bytes_;
  FakeFileSystem& owner_;
  std::uint64_t position_ = 0;
};

std::unique_ptr<console::HostFile> FakeFileSystem::open_for_update(const std::string& path) {
  ++opens;
  // operator[] adds an empty entry, so opening a missing path creates it for exists and contents.
  auto& bytes = files_[path];
  if (!bytes) {
    bytes = std::make_shared<std::vector<std::uint8_t>>();
  }
  return std::make_unique<File>(bytes, *this);
}

std::string FakeFileSystem::contents(const std::string& path) const {
  const auto found = files_.find(path);
  if (found == files_.end()) {
    throw std::out_of_range("fake file system: no file " + path);
  }
  return {found->second->begin(), found->second->end()};
}

void FakeFileSystem::set_contents(const std::string& path, std::string_view bytes) {
  // Installs a new vector, so files already opened on this path keep writing to the old bytes.
  files_[path] = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

std::string TestConsole::row_text(int row) const { return fakes::row_text(console.screen(), row); }

}  // namespace fakes
