/*
 * Checks the wake-up that ends a wait for input. A wake-up given before or during
 * `wait_for_input_or_wake_up` makes that wait return false. Input on the descriptor makes it
 * return true, and a time limit ends a quiet wait. The file also checks that each idle step of the
 * real clock reaches a new hundredth. While a `ResizeWakeUp` lives, a terminal resize runs the
 * handler found before, is noted and wakes the next wait, and that handler is back afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <tuple>

#include "platform/clocks/real_clock.h"
#include "platform/terminal/resize_wake_up.h"
#include "platform/signals/wake_up.h"

namespace {

using namespace std::chrono_literals;

// A limit no passing test comes near: a wait that misses its wake-up shows
// as a test that takes this long.
constexpr auto never = 30s;

// The read end gives the waits a descriptor the test controls: it stays unreadable until
// `put_byte` writes to the other end.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe(ends), 0); }
  ~Pipe() {
    close(ends[0]);
    close(ends[1]);
  }
  void put_byte() const { EXPECT_EQ(write(ends[1], "x", 1), 1); }
  int ends[2] = {-1, -1};
};

TEST(WakeUp, EndsTheWaitInProgressOrTheNextOne) {
  platform::wake_up_waits();
  // With -1 there is no input to watch, so only the wake-up given above can end this wait before
  // `never`. The wake-up is kept until a wait takes it.
  EXPECT_FALSE(platform::wait_for_input_or_wake_up(-1, never)) << "a wake-up given before the wait";

  Pipe quiet;
  // The waker sleeps 20 ms so its wake-up most likely comes while the main thread is already
  // waiting.
  std::thread waker([] {
    std::this_thread::sleep_for(20ms);
    platform::wake_up_waits();
  });
  EXPECT_FALSE(platform::wait_for_input_or_wake_up(quiet.ends[0], never)) << "a wake-up given during the wait";
  waker.join();

  Pipe typed;
  typed.put_byte();
  EXPECT_TRUE(platform::wait_for_input_or_wake_up(typed.ends[0], never)) << "input is reported";
  // The pipe is empty, so the false here comes from the 5 ms limit.
  EXPECT_FALSE(platform::wait_for_input_or_wake_up(quiet.ends[0], 5ms)) << "nothing came: the limit ends the wait";
}

TEST(WakeUp, AnIdleStepOnTheRealClockEndsAtItsNextHundredth) {
  platform::RealClock clock;
  for (int step = 0; step < 5; ++step) {
    const console::DateTime before = clock.now();
    clock.idle();
    const console::DateTime after = clock.now();
    // Only second and hundredth are compared. If `before` is 12.34 s, `after` must not also be
    // 12.34 s.
    EXPECT_NE(std::tie(before.second, before.hundredth), std::tie(after.second, after.hundredth));
  }
}

// This is a global because a plain signal handler cannot capture a flag.
bool handler_before_ran = false;
void note_handler_before(int) { handler_before_ran = true; }

TEST(WakeUp, ATerminalResizeWakesAndIsNotedAfterTheHandlerFoundBefore) {
  struct sigaction before {}, original {};
  before.sa_handler = note_handler_before;
  sigemptyset(&before.sa_mask);
  // The handler is installed first and `original` is saved, so the test's own state can be put
  // back at the end.
  sigaction(SIGWINCH, &before, &original);
  {
    const platform::ResizeWakeUp resize_wake_up;
    // This is true with no signal raised: a resize before the object existed is reported once,
    // then no more.
    EXPECT_TRUE(platform::ResizeWakeUp::take_resize()) << "a resize before the start is looked for once";
    EXPECT_FALSE(platform::ResizeWakeUp::take_resize());
    raise(SIGWINCH);
    // `raise` delivers the signal before it returns, so the handler found before has already run
    // by this check.
    EXPECT_TRUE(handler_before_ran);
    EXPECT_TRUE(platform::ResizeWakeUp::take_resize());
    EXPECT_FALSE(platform::wait_for_input_or_wake_up(-1, never)) << "the resize's wake-up ends the next wait";
  }
  struct sigaction restored {};
  // The `ResizeWakeUp` has gone out of scope, so reading back the handler shows what it left
  // installed.
  sigaction(SIGWINCH, &original, &restored);
  EXPECT_EQ(restored.sa_handler, note_handler_before) << "the handler found before is back";
}

}  // namespace
