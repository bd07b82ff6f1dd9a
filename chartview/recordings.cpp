/*
 * Appends each record to the last recording, opening a new one when the channel count changes or
 * time falls back, and sizes a new recording's arrays from the position noted just before.
 */
#include "chartview/recordings.h"

namespace chartview {

void Recordings::start_recording(int channels) {
  Recording& recording = recordings_.emplace_back();
  recording.channels = channels;
  // One entry per remaining line of the noted length: 30-byte lines with 3000 bytes after give 1 +
  // 3000 / 30 = 101; with no position noted, nothing is reserved.
  const std::size_t expected = line_bytes_ == 0 ? 0 : 1 + bytes_after_ / line_bytes_;
  recording.time.reserve(expected);
  for (int channel = 0; channel < channels; ++channel) recording.reading[channel].reserve(expected);
}

void Recordings::add(const chart::DataRecord& record) {
  if (recordings_.empty() || recordings_.back().channels != record.channels ||
      record.elapsed < recordings_.back().last_time()) {
    start_recording(record.channels);
  }
  Recording& recording = recordings_.back();
  recording.time.push_back(record.elapsed);
  for (int channel = 0; channel < record.channels; ++channel) {
    recording.reading[channel].append(record.millivolts[channel]);
  }
}

}  // namespace chartview
