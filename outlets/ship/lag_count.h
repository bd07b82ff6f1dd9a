#pragma once

#include <cstdint>
#include <optional>

namespace outlets::ship {

// What the store has not yet acknowledged, as of now: the shipper's last
// look at the data file, brought up to date with the scans the recording has
// told since. The shipper looks at the file only between its posts, which
// during an outage are far apart; the told scans keep the figures current.
class LagCount {
 public:
  // The shipper's look at the file, and what the store had acknowledged then.
  struct Look {
    std::uint64_t counted_bytes = 0;  // the whole lines looked at
    std::int64_t lines_counted = 0;   // how many lines those are
    std::int64_t lag_records = 0;
    double seconds_behind = 0.0;
    std::optional<double> newest_elapsed;  // the newest record looked at
  };

  // Another file is shipped: nothing told counts until it is looked at.
  void forget();
  // A scan whose record ends the data file at file_bytes.
  void scan_written(std::uint64_t file_bytes, double elapsed);
  void looked(const Look& look);

  std::int64_t lag_records() const;
  double seconds_behind() const;

 private:
  std::optional<Look> look_;
  std::uint64_t told_bytes_ = 0;
  double told_elapsed_ = 0.0;
  std::int64_t told_beyond_look_ = 0;  // scans told whose records the look had not seen
};

}  // namespace outlets::ship
