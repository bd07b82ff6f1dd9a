#include "chart/scale_keys.h"

#include "chart/chart_units.h"
#include "chart/layout.h"
#include "chart/single_precision.h"
#include "console/numbers.h"

namespace chart {

namespace {

constexpr int last_echo_column = 80;
constexpr int blanked_columns = 70;

// What an answer must be to be taken.
enum class Condition { above_negative_full_scale, below_positive_full_scale, positive };

// How a typed number becomes the recorded number it stands for: as is
// (seconds), as a value in the axis' unit, or as a span in it.
enum class Typed { as_is, value, span };

struct ChangeKey {
  console::Key key;
  std::string_view prompt;  // before the unit's "(mv) " or "(seconds) "
  Typed typed;
  float Scales::*setting;
  double divisor;  // millivolts typed, volts stored
  Condition condition;
};

constexpr ChangeKey change_keys[] = {
    {console::Key::character('P'), "Enter positive full scale ", Typed::value, &Scales::positive_full_scale, 1000.0,
     Condition::above_negative_full_scale},
    {console::Key::character('M'), "Enter negative full scale ", Typed::value, &Scales::negative_full_scale, 1000.0,
     Condition::below_positive_full_scale},
    {console::Key::character('H'), "Enter horizontal index ", Typed::as_is, &Scales::horizontal_index, 1.0,
     Condition::positive},
    {console::Key::character('V'), "Enter vertical index ", Typed::span, &Scales::vertical_index, 1000.0,
     Condition::positive},
};

std::string prompt_of(const ChangeKey& change, const quantities::ChannelMeaning& axis) {
  const std::string unit = change.typed == Typed::as_is ? "seconds" : unit_text(axis);
  return std::string(change.prompt) + "(" + unit + ") ";
}

// The typed number as the recorded number (millivolts for the Model 627);
// without a scaling the number itself.
double recorded_of(const ChangeKey& change, const quantities::ChannelMeaning& axis, double typed) {
  switch (change.typed) {
    case Typed::value:
      return recorded_number(axis, typed);
    case Typed::span:
      return typed > 0.0 ? recorded_span(axis, typed) : typed;
    case Typed::as_is:
      break;
  }
  return typed;
}

bool is_answer_character(char k) { return k >= '+' && k <= '9' && k != ',' && k != '/'; }

bool condition_holds(const Scales& s, Condition condition, double value) {
  switch (condition) {
    case Condition::above_negative_full_scale:
      return value > static_cast<double>(s.negative_full_scale) * 1000.0;
    case Condition::below_positive_full_scale:
      return value < static_cast<double>(s.positive_full_scale) * 1000.0;
    case Condition::positive:
      return value > 0.0;
  }
  return false;
}

// Stores the answer in the key's setting when its condition holds. An answer
// beyond the double range, or one that the single-precision setting (or the
// legend, in the unit typed) cannot hold, is refused like any other.
bool accept_change(Scales& s, const ChangeKey& change, const quantities::ChannelMeaning& axis,
                   const std::string& answer) {
  if (answer.empty()) return false;
  const console::NumberScan scan = console::scan_number(answer);
  if (scan.overflow) return false;
  const double recorded = recorded_of(change, axis, scan.value);
  if (!condition_holds(s, change.condition, recorded)) return false;
  const double stored = recorded / change.divisor;
  if (!fits_single(stored)) return false;
  const float setting = static_cast<float>(stored);
  if (!fits_single(static_cast<double>(setting) * change.divisor)) return false;
  s.*change.setting = setting;
  return true;
}

}  // namespace

std::string read_answer(console::Console& c) {
  const console::Screen& screen = c.screen();
  std::string answer;
  for (;;) {
    const console::Key key = c.wait_key();
    // The screen's own cursor: after column 80 it stands in the pending-wrap
    // column, where the reported column would already be that of the next line.
    const int row = screen.raw_cursor_row();
    const int column = screen.raw_cursor_column();
    if (key == console::keys::enter) return answer;
    if (key == console::keys::backspace && !answer.empty()) {
      answer.pop_back();
      c.locate(row, column - 1);
      c.print_text(" ");
      c.locate(row, column - 1);
    } else if (key.is_character() && is_answer_character(key.as_character()) && column <= last_echo_column) {
      // Nothing is taken past the right edge, so the echo always shows the
      // whole answer and never wraps into the chart.
      answer += key.as_character();
      c.print_text(std::string(1, key.as_character()));
    }
  }
}

bool is_scale_key(console::Key key) {
  for (const ChangeKey& entry : change_keys) {
    if (key == entry.key) return true;
  }
  return false;
}

void blank_prompt_line(console::Console& c) {
  c.locate(prompt_row, 1);
  c.print_text(std::string(blanked_columns, ' '));
}

bool apply_scale_answer(Scales& s, console::Key key, const std::string& answer) {
  for (const ChangeKey& entry : change_keys) {
    if (key == entry.key) return accept_change(s, entry, quantities::ChannelMeaning{}, answer);
  }
  return false;
}

ScaleChange ask_scale_change(console::Console& c, Scales& s, console::Key key, const quantities::ChannelMeaning& axis) {
  for (const ChangeKey& entry : change_keys) {
    if (key != entry.key) continue;
    c.locate(prompt_row, 1);
    c.print_text(prompt_of(entry, axis));
    const std::string answer = read_answer(c);
    if (accept_change(s, entry, axis, answer)) return ScaleChange::accepted;
    blank_prompt_line(c);
    return ScaleChange::refused;
  }
  return ScaleChange::not_a_scale_key;
}

}  // namespace chart
