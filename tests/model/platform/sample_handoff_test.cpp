/*
 * Tests SampleHandoff, which passes per-channel batches of samples from a sampling side (give) to
 * the program (take). Each take returns the mean of the samples given since the last take, or the
 * latest value again marked stale when none came. The tests cover restart, the reasons failure()
 * reports (a quiet spell, an end, a failure), the wake callback passed to the constructor, and
 * exact counting when give and take run on two threads. Times are passed in explicitly, so no real
 * clock is involved.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sigrok/sample_handoff.h"

namespace {

using platform::SampleHandoff;
using namespace std::chrono_literals;

// A fixed time base; every give, restart and failure call takes its time from this value plus an
// offset.
const SampleHandoff::Clock::time_point start{};

TEST(SampleHandoff, AScanReadsTheMeanSinceTheLastOrTheLatestAgainAsStale) {
  SampleHandoff handoff([] {}, start);
  const board::Reading none = handoff.take(0);
  EXPECT_TRUE(none.stale);
  EXPECT_EQ(none.volts, 0.0f);

  // Channel 0 gets 1, 2 and then 6, so its mean is (1 + 2 + 6) / 3 = 3 over 3 samples; channel 1's
  // -4 stays apart.
  handoff.give(0, std::vector<float>{1.0f, 2.0f}, start + 1ms);
  handoff.give(0, std::vector<float>{6.0f}, start + 2ms);
  handoff.give(1, std::vector<float>{-4.0f}, start + 2ms);
  const board::Reading mean = handoff.take(0);
  EXPECT_FALSE(mean.stale);
  EXPECT_FLOAT_EQ(mean.volts, 3.0f);
  EXPECT_EQ(mean.samples, 3);

  // Nothing came since the last take, so the reading repeats the latest value, 6, with zero
  // samples and marked stale.
  const board::Reading again = handoff.take(0);
  EXPECT_TRUE(again.stale);
  EXPECT_FLOAT_EQ(again.volts, 6.0f);
  EXPECT_EQ(again.samples, 0);
  EXPECT_FLOAT_EQ(handoff.take(1).volts, -4.0f);
}

TEST(SampleHandoff, ARestartForgetsTheSamplesSoFarButKeepsTheLatest) {
  SampleHandoff handoff([] {}, start);
  handoff.give(0, std::vector<float>{5.0f, 7.0f}, start);
  // The restart drops 5 and 7 from the next mean, but 7 stays the latest value, so the take is
  // stale and shows 7.
  handoff.restart(start + 1s);
  const board::Reading reading = handoff.take(0);
  EXPECT_TRUE(reading.stale);
  EXPECT_FLOAT_EQ(reading.volts, 7.0f);
}

TEST(SampleHandoff, TellsWhyNoMoreReadingsCome) {
  SampleHandoff quiet([] {}, start);
  // No samples yet and exactly 1 s elapsed: a gap equal to the limit is not yet a failure.
  EXPECT_FALSE(quiet.failure(1s, start + 1s));
  quiet.give(0, std::vector<float>{1.0f}, start + 1s);
  EXPECT_FALSE(quiet.failure(1s, start + 2s));
  // The last sample came at 1 s, so 2.001 s is 1.001 s of silence, more than the 1 s limit.
  ASSERT_TRUE(quiet.failure(1s, start + 2s + 1ms));
  EXPECT_EQ(*quiet.failure(1s, start + 3s), "stopped sending samples: none for more than 1 s");

  // An end waits until the samples that came are read; a failure does not.
  SampleHandoff ended([] {}, start);
  ended.give(0, std::vector<float>{1.0f}, start);
  // The sample given before the end is unread, so failure() stays empty until the take on the next
  // lines.
  ended.end("gone");
  EXPECT_FALSE(ended.failure(1s, start));
  ended.take(0);
  EXPECT_EQ(ended.failure(1s, start), "gone");

  SampleHandoff failed([] {}, start);
  failed.give(0, std::vector<float>{1.0f}, start);
  failed.fail("overload");
  // The second failure does not replace the first reason.
  failed.fail("later");
  EXPECT_EQ(failed.failure(1s, start), "overload");
}

// Each channel's first sample wakes the start's wait; after that, a sample
// wakes the program only when it waits for one.
TEST(SampleHandoff, WakesTheProgramForFirstSamplesAndWhenItWaitsForOne) {
  int wakes = 0;
  SampleHandoff handoff([&wakes] { ++wakes; }, start);
  const std::vector<float> sample{1.0f};
  handoff.give(0, sample, start);
  EXPECT_EQ(wakes, 1);
  EXPECT_FALSE(handoff.first_samples_came(2));
  handoff.give(1, sample, start);
  EXPECT_EQ(wakes, 2);
  EXPECT_TRUE(handoff.first_samples_came(2));
  // Both channels have already woken the start, and nothing is waiting to be read, so this give
  // adds no wake.
  handoff.give(0, sample, start);
  EXPECT_EQ(wakes, 2);
  EXPECT_TRUE(handoff.sample_waiting(0));
  handoff.take(0);
  EXPECT_FALSE(handoff.sample_waiting(0));
  // After the take the program waits again: the first of these two gives wakes it (3), and the
  // second finds a sample already waiting.
  handoff.give(0, sample, start);
  handoff.give(0, sample, start);
  EXPECT_EQ(wakes, 3);
}

// The sampling thread gives while the program takes as fast as it can: every
// sample given is read exactly once, whatever the interleaving.
TEST(SampleHandoff, EverySampleGivenIsReadOnceWhileBothSidesRun) {
  SampleHandoff handoff([] {}, start);
  // A large number of batches, so that gives and takes interleave in many different ways.
  constexpr int batches = 8000000;
  std::atomic<bool> taking{false};
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    const std::vector<float> batch{1.0f, 1.0f, 1.0f};
    while (!taking) std::this_thread::yield();
    for (int i = 0; i < batches; ++i) handoff.give(i % 2, batch, start);
    done = true;
  });
  std::int64_t read[2] = {0, 0};
  double sum = 0.0;
  auto take = [&](int channel) {
    const board::Reading reading = handoff.take(channel);
    read[channel] += reading.samples;
    sum += static_cast<double>(reading.volts) * reading.samples;
  };
  taking = true;
  while (!done) {
    take(0);
    take(1);
  }
  sampler.join();
  // Takes after the join collect whatever the last gives left behind.
  take(0);
  take(1);
  // Every batch holds three samples of 1.0, and i % 2 alternates the channels over an even count,
  // so the totals are 3 * batches overall, split equally, and the volt sum equals the sample
  // count.
  EXPECT_EQ(read[0] + read[1], 3 * batches);
  EXPECT_EQ(read[0], read[1]);
  EXPECT_NEAR(sum, 3.0 * batches, 1e-3);
}

}  // namespace
