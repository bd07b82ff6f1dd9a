/*
 * Checks HeadlessHost, which feeds keys from a parsed key script over a virtual clock. Once the
 * script runs out or the terminate flag is set, it answers every key request with a terminate
 * event. HeadlessRun wires the clock, the fake glyphs and the flag into the host, and the tests
 * read keys through fakes::KeyReader.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "console/screen.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/key_script.h"
#include "platform/clocks/virtual_clock.h"
#include "tests/fakes.h"
#include "tests/temp_dir.h"

namespace {

using console::KeyEvent;
constexpr KeyEvent terminate_event{KeyEvent::Kind::terminate, 0};
constexpr KeyEvent ctrl_break_event{KeyEvent::Kind::ctrl_break, 0};
constexpr KeyEvent pause_event{KeyEvent::Kind::ctrl_numlock, 0};

// Members are built in declaration order, so clock, glyphs and terminate exist before display
// takes them, and keys is built only after display.
struct HeadlessRun {
  // The run starts one hundredth of a second before midnight, so a one-second wait crosses into
  // the next day.
  platform::VirtualClock clock{console::DateTime{1994, 3, 7, 23, 59, 59, 99}};
  fakes::FakeGlyphs glyphs;
  std::atomic<bool> terminate{false};
  platform::HeadlessHost display;
  fakes::KeyReader keys{display};

  explicit HeadlessRun(const std::string& script)
      : display(clock, platform::parse_key_script(script), glyphs, terminate) {}
};

TEST(HeadlessHost, OffersScriptKeysThenEndsTheProgram) {
  HeadlessRun run("a{Left}");
  EXPECT_TRUE(run.display.key_can_come());
  EXPECT_EQ(run.keys.urgent_key(), std::nullopt);
  EXPECT_EQ(run.keys.next_key(), KeyEvent::character('a'));
  EXPECT_EQ(run.keys.next_key(), KeyEvent::extended(75));
  EXPECT_FALSE(run.display.key_can_come());
  // Past the last script key, the terminate event repeats on every request, through next_key and
  // urgent_key alike.
  EXPECT_EQ(run.keys.next_key(), terminate_event);
  EXPECT_EQ(run.keys.next_key(), terminate_event);
  EXPECT_EQ(run.keys.urgent_key(), terminate_event);
}

TEST(HeadlessHost, WithoutScriptEndsAtTheFirstKeyRequest) {
  HeadlessRun run("");
  EXPECT_FALSE(run.display.key_can_come());
  EXPECT_EQ(run.keys.urgent_key(), terminate_event);
  EXPECT_EQ(run.keys.next_key(), terminate_event);
}

TEST(HeadlessHost, BreakAndPauseKeysAreTakenAsUrgentRequests) {
  HeadlessRun run("{Ctrl+Break}{Ctrl+NumLock}x{Ctrl+Break}");
  // urgent_key takes the leading break and pause items off the script, and gives nullopt once a
  // plain key is next.
  EXPECT_EQ(run.keys.urgent_key(), ctrl_break_event);
  EXPECT_EQ(run.keys.urgent_key(), pause_event);
  EXPECT_EQ(run.keys.urgent_key(), std::nullopt);
  EXPECT_EQ(run.keys.next_key(), KeyEvent::character('x'));
  // Read as a key, a break arrives in order like any other.
  EXPECT_EQ(run.keys.next_key(), (KeyEvent{KeyEvent::Kind::ctrl_break, 0}));
}

TEST(HeadlessHost, PollBeforeAWaitRunsOutFindsNoKey) {
  HeadlessRun run("{wait 1}y");
  int polls = 0;
  while (!run.keys.next_key()) {
    run.clock.idle();
    ++polls;
  }
  // Each idle step advances the clock by a hundredth, so a one-second wait holds 'y' back for 100
  // polls: 23:59:59.99 plus 1.00 s gives 00:00:00.99.
  EXPECT_EQ(polls, 100);
  // The wait ran across midnight into the next day.
  const console::DateTime t = run.clock.now();
  EXPECT_EQ(t.day, 8);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredth, 99);
}

TEST(HeadlessHost, TerminationRequestEndsTheProgramAndSkipsThePause) {
  HeadlessRun run("abc");
  // The flag ends the run even with keys still left in the script.
  run.terminate = true;
  EXPECT_EQ(run.keys.urgent_key(), terminate_event);
  EXPECT_EQ(run.keys.next_key(), terminate_event);
  EXPECT_FALSE(run.display.key_can_come());
}

TEST(HeadlessHost, ShowsTheChartMode) {
  HeadlessRun run("");
  EXPECT_TRUE(run.display.chart_mode_available());
}

TEST(HeadlessHost, DiscardingTypedKeysKeepsTheScript) {
  HeadlessRun run("k");
  run.keys.discard();
  EXPECT_EQ(run.keys.next_key(), KeyEvent::character('k'));
}

TEST(HeadlessHost, DumpItemWritesTheAttachedScreen) {
  TempDir dir;
  HeadlessRun run("{dump " + dir.path("now") + "}q");
  console::Screen screen(run.glyphs);
  run.display.attach(screen, screen.damage());
  screen.move_cursor(1, 1);
  screen.put_character('Z');
  // The dump item runs when next_key passes it on the way to 'q', and it writes the attached
  // screen both as text and as a PNG image.
  EXPECT_EQ(run.keys.next_key(), KeyEvent::character('q'));
  EXPECT_EQ(dir.read("now.txt").substr(0, 2), "Z ");
  EXPECT_FALSE(dir.read("now.png").empty());
}

}  // namespace
