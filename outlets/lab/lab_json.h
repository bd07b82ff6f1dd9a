#pragma once

#include <string>
#include <vector>

#include "outlets/lab/store_answers.h"

namespace outlets::lab {

// /recorders: the store, the window and every recorder in it with its state
// at `now` (all times in Unix seconds).
std::string recorders_json(const std::string& store, const Window& window, double now,
                           const std::vector<Recorder>& recorders);

// /history from the store, in the shape of a data file's review: one
// recording, its columns per channel as [first time, last time, low, high],
// the marks and alarms in the span; its times are Unix seconds.
struct StoreSpan {
  SpanRequest request;
  std::vector<StoreChannel> channels;
  SpanEvents events;
};
std::string store_history_json(const StoreSpan& span);

}  // namespace outlets::lab
