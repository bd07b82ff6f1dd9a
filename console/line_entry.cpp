#include <string>
#include <variant>

#include "console/console.h"
#include "console/entry_conversion.h"
#include "console/line_editor.h"

namespace console {
namespace {

// Asks until the entry converts; a refused entry is never returned.
template <typename Read, typename Convert, typename Refuse>
auto ask_until_accepted(Read read, Convert convert, Refuse refuse) {
  for (;;) {
    auto result = convert(read());
    using Value = std::variant_alternative_t<0, decltype(result)>;
    if (auto* value = std::get_if<Value>(&result)) return *value;
    refuse(std::get<EntryRefusal>(result));
  }
}

}  // namespace

std::string Console::input_line(std::string_view prompt, bool question_mark) {
  return ask_until_accepted([&] { return read_entry(prompt, question_mark); }, convert_text_entry,
                            [this](EntryRefusal refusal) { refuse_entry(refusal); });
}

std::int16_t Console::input_integer(std::string_view prompt, bool question_mark) {
  return ask_until_accepted([&] { return read_entry(prompt, question_mark); }, convert_integer_entry,
                            [this](EntryRefusal refusal) { refuse_entry(refusal); });
}

float Console::input_single(std::string_view prompt, bool question_mark) {
  return ask_until_accepted([&] { return read_entry(prompt, question_mark); }, convert_single_entry,
                            [this](EntryRefusal refusal) { refuse_entry(refusal); });
}

// The prompt is printed character by character, without the fit rule, and
// the entry is typed right after it.
std::string Console::read_entry(std::string_view prompt, bool question_mark) {
  put_on_screen(prompt);
  if (question_mark) put_on_screen("? ");
  std::string entry = edit_line(screen_, [this] { return wait_key(); }, [this] { beep(); });
  screen_.line_end();
  return entry;
}

// One blank line under the entry, then the reason, before the question is
// asked again.
void Console::refuse_entry(EntryRefusal refusal) {
  screen_.line_end();
  if (refusal == EntryRefusal::overflow) {
    put_on_screen("Overflow");
    screen_.line_end();
  }
  put_on_screen("Redo from start");
  screen_.line_end();
}

void Console::put_on_screen(std::string_view text) {
  for (char c : text) screen_.put_character(static_cast<std::uint8_t>(c));
}

}  // namespace console
