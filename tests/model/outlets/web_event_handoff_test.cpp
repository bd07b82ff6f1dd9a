#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "outlets/web/event_handoff.h"

namespace {

using outlets::web::EventHandoff;
using outlets::web::ProgramEvent;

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
  handoff.state_changed(events::ProgramState::recording);
  handoff.scan_recorded(scan_number(1));
  EXPECT_TRUE(readable(handoff.wake_descriptor()));
  std::uint64_t lost = 0;
  EXPECT_EQ(take_scan_numbers(handoff, lost), std::vector<std::int64_t>{1});
  EXPECT_FALSE(readable(handoff.wake_descriptor()));
  handoff.scan_recorded(scan_number(2));
  EXPECT_TRUE(readable(handoff.wake_descriptor()));
}

TEST(WebEventHandoff, AFullRingCountsWhatItCouldNotKeep) {
  EventHandoff handoff(4);
  for (std::int64_t n = 1; n <= 6; ++n) handoff.scan_recorded(scan_number(n));
  std::uint64_t lost = 0;
  EXPECT_EQ(take_scan_numbers(handoff, lost), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(lost, 2u);
}

TEST(WebEventHandoff, EveryEventCrossesInOrderWhileTheServerTakes) {
  EventHandoff handoff(64);
  constexpr std::int64_t count = 200000;
  std::vector<std::int64_t> seen;
  std::atomic<std::int64_t> taken{0};
  std::uint64_t lost = 0;
  std::thread program([&] {
    for (std::int64_t n = 1; n <= count; ++n) {
      // Keeps within the ring, so that nothing is lost here.
      while (n - taken.load() > 32) std::this_thread::yield();
      handoff.scan_recorded(scan_number(n));
    }
  });
  while (seen.size() + lost < std::size_t(count)) {
    pollfd wanted{handoff.wake_descriptor(), POLLIN, 0};
    poll(&wanted, 1, 1000);
    for (std::int64_t n : take_scan_numbers(handoff, lost)) seen.push_back(n);
    taken.store(std::int64_t(seen.size()));
  }
  program.join();
  EXPECT_EQ(lost, 0u);
  ASSERT_EQ(seen.size(), std::size_t(count));
  for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], std::int64_t(i) + 1);
}

}  // namespace
