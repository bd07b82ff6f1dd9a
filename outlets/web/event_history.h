#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace outlets::web {

// The last events of a recording that carry an id (scans, meter readings),
// each kept as the text sent to a stream, so that a client that comes back
// gets what it missed. Ids only grow within a recording; a hole in them
// is an event the server never got.
class EventHistory {
 public:
  explicit EventHistory(std::size_t capacity);

  void append(std::int64_t id, std::string_view text);
  // A new recording: ids start again.
  void clear();

  // The entry after id `after`: its id and its text, or none yet.
  struct Next {
    std::int64_t id = 0;
    std::string_view text;
    std::int64_t skipped = 0;  // ids between `after` and this entry that are not held
  };
  bool next_after(std::int64_t after, Next& next) const;

  // True when ids after `after` were pushed out to make room: a client
  // still there has let its queue fill.
  bool overran(std::int64_t after) const { return after < evicted_through_; }

  std::int64_t latest_id() const { return size_ == 0 ? 0 : entry(size_ - 1).id; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return entries_.size(); }

 private:
  struct Entry {
    std::int64_t id = 0;
    std::string text;
  };
  const Entry& entry(std::size_t index) const { return entries_[(first_ + index) % entries_.size()]; }

  std::vector<Entry> entries_;
  std::size_t first_ = 0;
  std::size_t size_ = 0;
  std::int64_t evicted_through_ = 0;  // highest id pushed out of this recording
};

}  // namespace outlets::web
