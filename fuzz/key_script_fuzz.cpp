// --keys scripts: any text is a script or a usage error, and a script's
// items, once read, are offered to a program asking for keys until none are
// left.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/key_script.h"
#include "console/usage_error.h"

namespace {

// A clock whose idle steps grow, so that a wait of any length given ends
// after a few thousand steps.
class GrowingStepClock : public platform::HostClock {
 public:
  console::DateTime now() override { return {}; }
  double seconds_since_start() override { return seconds_; }
  void idle_until_event(platform::EventWait&) override { grow_step(); }
  void idle_until_event(platform::EventWait&, std::optional<console::DayHundredth>) override { grow_step(); }
  bool advances_only_as_waited() const override { return true; }
  void wait_until(double seconds) override { seconds_ = std::max(seconds_, seconds); }

 private:
  void grow_step() { seconds_ = std::max(seconds_ * 2.0, seconds_ + 0.01); }

  double seconds_ = 0.0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::ScriptItem> items;
  try {
    items = platform::parse_key_script(text);
  } catch (const console::UsageError&) {
    return 0;
  }
  for (const platform::ScriptItem& item : items) {
    if (item.kind == platform::ScriptItem::Kind::wait && !(item.seconds >= 0.0)) std::abort();
  }
  GrowingStepClock clock;
  platform::KeyScript script(std::move(items), clock, [](const std::string&) {});
  while (script.holds_key()) {
    if (!script.next_key()) clock.idle();
  }
  return 0;
}
