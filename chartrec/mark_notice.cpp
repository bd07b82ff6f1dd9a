/*
 * Maps digit keys to mark numbers and shows or blanks the mark notice, whose end is kept in
 * elapsed seconds.
 */
#include "chartrec/mark_notice.h"

#include <string>

#include "chart/layout.h"
#include "chart/scale_keys.h"

namespace chartrec {
namespace {

constexpr float notice_seconds = 2.0f;

}  // namespace

std::optional<int> mark_number(console::Key key) {
  // The key '1' gives 1 and '9' gives 9; '0' and non-character keys give none.
  if (!key.is_character() || key.as_character() < '1' || key.as_character() > '9') return std::nullopt;
  return key.as_character() - '0';
}

void MarkNotice::show(console::Console& c, int number, float elapsed_time) {
  c.locate(chart::prompt_row, 1);
  c.print_text("Mark " + std::to_string(number));
  // A mark at elapsed 10.5 s ends at 12.5 s; another mark before then moves the end later.
  ends_at_ = elapsed_time + notice_seconds;
}

void MarkNotice::clear(console::Console& c) {
  chart::blank_prompt_line(c);
  ends_at_.reset();
}

}  // namespace chartrec
