#include "chartrec/mark_notice.h"

#include <string>

#include "chart/layout.h"
#include "chart/scale_keys.h"

namespace chartrec {
namespace {

constexpr float notice_seconds = 2.0f;

}  // namespace

std::optional<int> mark_number(std::string_view key) {
  if (key.size() != 1 || key[0] < '1' || key[0] > '9') return std::nullopt;
  return key[0] - '0';
}

void MarkNotice::show(console::Console& c, int number, float elapsed_time) {
  c.locate(chart::prompt_row, 1);
  c.print_text("Mark " + std::to_string(number));
  ends_at_ = elapsed_time + notice_seconds;
}

void MarkNotice::clear(console::Console& c) {
  chart::blank_prompt_line(c);
  ends_at_.reset();
}

}  // namespace chartrec
