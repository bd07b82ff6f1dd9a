#pragma once

#include <optional>

#include "console/console.h"
#include "console/key.h"

namespace chartrec {

// The digit keys 1 to 9 place a numbered mark; none for any other key.
std::optional<int> mark_number(console::Key key);

// The acknowledgement of a mark on the chart's prompt line, "Mark N", which
// stays about two seconds of the recording and is then blanked as a refused
// answer is.
class MarkNotice {
 public:
  void show(console::Console& c, int number, float elapsed_time);
  // Whether a notice is shown whose time is over at that elapsed time.
  bool over_at(float elapsed_time) const { return ends_at_ && elapsed_time >= *ends_at_; }
  // Blanks the prompt line.
  void clear(console::Console& c);
  // The chart was rebuilt: nothing is shown any more.
  void forget() { ends_at_.reset(); }

 private:
  std::optional<float> ends_at_;
};

}  // namespace chartrec
