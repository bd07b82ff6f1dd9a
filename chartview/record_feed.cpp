#include "chartview/record_feed.h"

namespace chartview {

bool FileFeed::read_new() {
  bool any = false;
  if (!reader_.behind()) {
    if (!follow_) return false;
    any = reader_.look();
    if (events_ != nullptr) any = events_->read_new() || any;
  }
  any = reader_.read_step() || any;
  if (reader_.behind()) return any;
  if (caught_up_) std::exchange(caught_up_, nullptr)();
  // A last line without its end may still be being written to a followed
  // file; in any other it was cut short.
  if (!follow_) reader_.finish();
  return any;
}

}  // namespace chartview
