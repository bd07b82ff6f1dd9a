#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "outlets/web/event_handoff.h"

namespace {

using outlets::web::EventHandoff;
using events::ProgramEvent;

events::Scan scan_number(std::int64_t number) {
  events::Scan scan;
  scan.number = number;
  return scan;
}

bool readable(int descriptor) {
  pollfd wanted{descriptor, POLLIN, 0};
  return poll(&wanted, 1, 0) == 1;
}

std::vector<std::int64_t> take_scan_numbers(EventHandoff& handoff, std::uint64_t& lost) {
  std::vector<std::int64_t> numbers;
  lost += handoff.take_all([&](const ProgramEvent& event) {
    if (const auto* scan = std::get_if<events::Scan>(&event)) numbers.push_back(scan->number);
  });
  return numbers;
}

TEST(WebEventHandoff, WakesTheServerOnceUntilItTakes) {
  EventHandoff handoff(8);
  EXPECT_FALSE(readable(handoff.wake_descriptor()));
  handoff.tell(events::ProgramState::recording);
  handoff.tell(scan_number(1));
  EXPECT_TRUE(readable(handoff.wake_descriptor()));
  std::uint64_t lost = 0;
  EXPECT_EQ(take_scan_numbers(handoff, lost), std::vector<std::int64_t>{1});
  EXPECT_FALSE(readable(handoff.wake_descriptor()));
  handoff.tell(scan_number(2));
  EXPECT_TRUE(readable(handoff.wake_descriptor()));
}

TEST(WebEventHandoff, AFullRingCountsWhatItCouldNotKeep) {
  EventHandoff handoff(4);
  for (std::int64_t n = 1; n <= 6; ++n) handoff.tell(scan_number(n));
  std::uint64_t lost = 0;
  EXPECT_EQ(take_scan_numbers(handoff, lost), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(lost, 2u);
}

// The server takes only when the wake-up tells it to. Each burst ends in a
// quiet spell in which the program waits for the server to have taken it
// all: a wake-up missed by either side leaves the burst's last event in the
// ring, and the wait ends in vain.
TEST(WebEventHandoff, EveryBurstWakesTheServerThatTakesItInOrder) {
  EventHandoff handoff(64);
  std::atomic<std::int64_t> taken{0};
  std::atomic<bool> done{false};
  std::vector<std::int64_t> seen;
  std::uint64_t lost = 0;
  std::thread server([&] {
    while (!done.load()) {
      // Looks without sleeping, so that it often wakes while the program
      // hands over.
      pollfd wanted{handoff.wake_descriptor(), POLLIN, 0};
      if (poll(&wanted, 1, 0) != 1) continue;
      for (std::int64_t n : take_scan_numbers(handoff, lost)) seen.push_back(n);
      taken.store(std::int64_t(seen.size()));
    }
  });
  std::minstd_rand random(627);
  constexpr int bursts = 20000;
  std::int64_t handed = 0;
  int burst = 0;
  for (; burst < bursts; ++burst) {
    // Two events a moment apart: the second often comes while the server
    // takes the first.
    handoff.tell(scan_number(++handed));
    for (auto pause = random() % 2000; pause > 0; --pause) std::atomic_signal_fence(std::memory_order_seq_cst);
    handoff.tell(scan_number(++handed));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (taken.load() < handed && std::chrono::steady_clock::now() < limit) {
    }
    if (taken.load() < handed) break;
  }
  done.store(true);
  server.join();
  EXPECT_EQ(burst, bursts) << "events " << taken.load() + 1 << " to " << handed << " of burst " << burst
                           << " stayed in the ring: the server was not woken";
  EXPECT_EQ(lost, 0u);
  ASSERT_EQ(seen.size(), std::size_t(handed));
  for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], std::int64_t(i) + 1);
}

}  // namespace
