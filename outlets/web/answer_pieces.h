#pragma once

#include <cstddef>
#include <limits>

namespace outlets::web {

// An answer's body made as its client reads it, a piece at a time, on the
// server's thread: a body of any length, in little memory.
class AnswerPieces {
 public:
  virtual ~AnswerPieces() = default;
  // Copies the next bytes of the body into buffer, at most max of them;
  // returns how many, 0 once the body is whole. Throws std::runtime_error
  // when it cannot be made whole: the answer is then cut off, so that the
  // client does not take it for whole.
  // Returns not_yet when the next bytes are being made elsewhere: the
  // connection then waits, suspended, until it is resumed.
  virtual std::size_t fill(char* buffer, std::size_t max) = 0;
  static constexpr std::size_t not_yet = std::numeric_limits<std::size_t>::max();
};

}  // namespace outlets::web
