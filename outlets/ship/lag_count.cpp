#include "outlets/ship/lag_count.h"

#include <algorithm>

namespace outlets::ship {

void LagCount::forget() { *this = {}; }

void LagCount::scan_written(std::uint64_t file_bytes, double elapsed) {
  told_bytes_ = file_bytes;
  told_elapsed_ = elapsed;
  if (look_ && file_bytes > look_->counted_bytes) ++told_beyond_look_;
}

void LagCount::looked(const Look& look) {
  const bool goes_on = look_ && look.counted_bytes >= look_->counted_bytes && look.lines_counted >= look_->lines_counted;
  if (!goes_on || told_bytes_ <= look.counted_bytes) {
    told_beyond_look_ = 0;
  } else {
    // Scans are told in the order of their records: the newest told lies
    // beyond this look, so every record this look newly saw was told, and
    // was counted as beyond the last look.
    told_beyond_look_ = std::max<std::int64_t>(0, told_beyond_look_ - (look.lines_counted - look_->lines_counted));
  }
  look_ = look;
}

std::int64_t LagCount::lag_records() const { return look_ ? look_->lag_records + told_beyond_look_ : 0; }

double LagCount::seconds_behind() const {
  if (!look_) return 0.0;
  if (told_beyond_look_ == 0 || !look_->newest_elapsed) return look_->seconds_behind;
  // A recording started since the look counts its own time from zero: at
  // least that much more is behind.
  const double newest = *look_->newest_elapsed;
  return look_->seconds_behind + (told_elapsed_ >= newest ? told_elapsed_ - newest : told_elapsed_);
}

}  // namespace outlets::ship
