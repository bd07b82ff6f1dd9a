/*
 * Passes samples from the side that receives them to the side that reads them, under one mutex.
 * give adds each run to a per-channel sum and count, and take returns their mean and starts the
 * channel over. The wake callback tells the reader that something changed. It runs outside the
 * lock, and only for a channel's first samples, a failure, an end, or a run after sample_waiting
 * found nothing.
 */
#include "platform/sigrok/sample_handoff.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace platform {

SampleHandoff::SampleHandoff(std::function<void()> wake, Clock::time_point start)
    : wake_(std::move(wake)), last_arrival_(start) {}

void SampleHandoff::give(int channel, std::span<const float> volts, Clock::time_point arrived) {
  if (volts.empty()) return;
  double sum = 0.0;
  for (float v : volts) sum += v;
  bool wake = false;
  bool first = false;
  {
    const std::lock_guard lock(mutex_);
    Channel& c = channels_[static_cast<std::size_t>(channel)];
    c.sum += sum;
    c.count += static_cast<std::int64_t>(volts.size());
    c.latest = volts.back();
    // The wake is armed by sample_waiting and used up here.
    wake = std::exchange(wake_armed_, false);
    first = !std::exchange(c.sampled, true);
    last_arrival_ = arrived;
  }
  if (wake || first) wake_();
}

void SampleHandoff::measure(int channel, const quantities::ChannelMeaning& meaning) {
  const std::lock_guard lock(mutex_);
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  // A new meaning drops the samples summed so far, so a mean never mixes two units; latest is
  // kept.
  if (c.meaning == meaning) return;
  c.meaning = meaning;
  c.sum = 0.0;
  c.count = 0;
}

void SampleHandoff::fail(const std::string& reason) {
  {
    const std::lock_guard lock(mutex_);
    // Only the first failure is kept and woken for, and end works the same way.
    if (failure_) return;
    failure_ = reason;
  }
  wake_();
}

void SampleHandoff::end(const std::string& reason) {
  {
    const std::lock_guard lock(mutex_);
    if (end_) return;
    end_ = reason;
  }
  wake_();
}

board::Reading SampleHandoff::take(int channel) {
  const std::lock_guard lock(mutex_);
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  // With nothing summed, the reading repeats the latest sample, marked stale with 0 samples.
  if (c.count == 0) return {.volts = c.latest, .samples = 0, .stale = true, .meaning = c.meaning};
  const double mean = c.sum / static_cast<double>(c.count);
  // Overloads of both signs among the samples make no sign: an overload.
  const double overload = std::numeric_limits<double>::infinity();
  const board::Reading reading{.volts = static_cast<float>(std::isnan(mean) ? overload : mean),
                               .samples = static_cast<std::int32_t>(std::min<std::int64_t>(c.count, INT32_MAX)),
                               .meaning = c.meaning};
  c.sum = 0.0;
  c.count = 0;
  return reading;
}

quantities::ChannelMeaning SampleHandoff::meaning(int channel) const {
  const std::lock_guard lock(mutex_);
  return channels_[static_cast<std::size_t>(channel)].meaning;
}

bool SampleHandoff::sample_waiting(int channel) {
  const std::lock_guard lock(mutex_);
  const bool waiting = channels_[static_cast<std::size_t>(channel)].count > 0;
  // When nothing is waiting, the wake is armed so the next give wakes the reader.
  wake_armed_ = !waiting;
  return waiting;
}

bool SampleHandoff::first_samples_came(int channels) const {
  const std::lock_guard lock(mutex_);
  return std::all_of(channels_.begin(), channels_.begin() + channels, [](const Channel& c) { return c.sampled; });
}

// The sampled flags stay set, so first_samples_came is not reset by a restart.
void SampleHandoff::restart(Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  for (Channel& c : channels_) {
    c.sum = 0.0;
    c.count = 0;
  }
  last_arrival_ = now;
}

std::optional<std::string> SampleHandoff::failure(std::chrono::duration<double> quiet, Clock::time_point now) const {
  const std::lock_guard lock(mutex_);
  if (failure_) return failure_;
  const bool unread = std::any_of(channels_.begin(), channels_.end(), [](const Channel& c) { return c.count > 0; });
  // An end is reported only after every summed sample has been taken, whereas a failure is
  // reported at once.
  if (end_ && !unread) return end_;
  const std::chrono::duration<double> silent = now - last_arrival_;
  if (silent > quiet) {
    char seconds[32];
    // For example, a quiet of 2.5 gives "none for more than 2.5 s".
    std::snprintf(seconds, sizeof seconds, "%.3g s", quiet.count());
    return "stopped sending samples: none for more than " + std::string(seconds);
  }
  return std::nullopt;
}

}  // namespace platform
