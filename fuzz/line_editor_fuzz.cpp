// The line editor fed any keys from any cursor position, in text and chart
// mode. The entry never grows past its limit and the cursor stays on the
// screen; a break is the only way out other than Enter.
//
// Input: a mode byte (odd: chart mode), the cursor's row and column bytes,
// then the keys: code 0 and a scan code, or one character. Enter follows
// the last key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/fault.h"
#include "console/key.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "tests/fakes.h"

namespace {

constexpr std::size_t longest_entry = 255;

bool cursor_on_screen(const console::Screen& screen) {
  return screen.raw_cursor_row() >= 1 && screen.raw_cursor_row() <= screen.rows() &&
         screen.raw_cursor_column() >= 1 && screen.raw_cursor_column() <= console::Screen::pending_wrap_column;
}

console::Key next_key(std::string_view& keys) {
  if (keys.empty()) return console::keys::enter;
  if (keys[0] == '\0' && keys.size() > 1) {
    const console::Key key = console::Key::extended(static_cast<std::uint8_t>(keys[1]));
    keys.remove_prefix(2);
    return key;
  }
  const console::Key key = console::Key::character(keys[0]);
  keys.remove_prefix(1);
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  fakes::FakeGlyphs glyphs;
  console::Screen screen(glyphs);
  if (data[0] % 2 == 1) screen.set_mode(console::ScreenMode::chart);
  screen.move_cursor(data[1] % screen.rows() + 1, data[2] % console::Screen::columns + 1);
  std::string_view keys(reinterpret_cast<const char*>(data) + 3, size - 3);
  try {
    const std::string entry = console::edit_line(screen, [&keys] { return next_key(keys); }, [] {});
    if (entry.size() > longest_entry) std::abort();
  } catch (const console::UserBreak&) {
  }
  if (!cursor_on_screen(screen)) std::abort();
  return 0;
}
