#pragma once

namespace record_index {

// Where a long piece of work (reading a large file, an export) tells how far
// it has got, and learns whether to stop: step throws (console::UserBreak, as
// a rule) when the work is to end.
class LongWork {
 public:
  virtual ~LongWork() = default;
  virtual void step(double share_done) = 0;
};

}  // namespace record_index
