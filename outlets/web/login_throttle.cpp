/*
 * Counts failed logins per client address. Past free_failures, each further failure holds the
 * address for a time that doubles each time, up to longest_hold. Failures left quiet for
 * forgotten_after start the count over. held gives the time left, rounded up to whole seconds, and
 * the map never grows past address_limit entries.
 */
#include "outlets/web/login_throttle.h"

#include <algorithm>

namespace outlets::web {

std::optional<std::chrono::seconds> LoginThrottle::held(const std::string& address, Clock::time_point now) const {
  const auto found = addresses_.find(address);
  if (found == addresses_.end() || now >= found->second.held_until) return std::nullopt;
  return std::chrono::ceil<std::chrono::seconds>(found->second.held_until - now);
}

void LoginThrottle::failed(const std::string& address, Clock::time_point now) {
  if (!addresses_.contains(address)) make_room(now);
  Failures& failures = addresses_[address];
  if (failures.count > 0 && now - failures.last >= forgotten_after) failures = Failures{};
  ++failures.count;
  failures.last = now;
  // The first failure beyond the free ones holds for first_hold, the second for 2 × first_hold,
  // and the fourth for 8 × first_hold. The shift stops at 16.
  const int beyond = failures.count - free_failures;
  if (beyond <= 0) return;
  // 1 s, 2 s, 4 s ... to the longest hold, without overflowing the shift.
  const std::chrono::seconds hold =
      std::min<std::chrono::seconds>(first_hold * (std::int64_t{1} << std::min(beyond - 1, 16)), longest_hold);
  failures.held_until = now + hold;
}

void LoginThrottle::make_room(Clock::time_point now) {
  // Runs only for a new address. It first drops entries that are neither held nor recent; if the
  // map is still full, it drops the one whose last failure is oldest.
  if (addresses_.size() < address_limit) return;
  std::erase_if(addresses_, [&](const auto& entry) {
    return now >= entry.second.held_until && now - entry.second.last >= forgotten_after;
  });
  if (addresses_.size() < address_limit) return;
  const auto quietest = std::min_element(addresses_.begin(), addresses_.end(), [](const auto& a, const auto& b) {
    return a.second.last < b.second.last;
  });
  addresses_.erase(quietest);
}

}  // namespace outlets::web
