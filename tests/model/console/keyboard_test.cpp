/*
 * Checks how Console reads keys typed into the fake host of fakes::TestConsole, where a key typed
 * with a count arrives after that many idle steps and the host counts idle steps and buffer
 * discards. With the default TestConsole, ctrl_break reads as extended key 0, ctrl_numlock is
 * dropped and terminate throws UserBreak. With the recorder identity, ctrl_break throws UserBreak
 * ahead of earlier keys and empties the buffer, and ctrl_numlock pauses until another key; both
 * wait while a board operation runs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "console/key.h"
#include "tests/fakes.h"

namespace {

using console::Key;
using console::KeyEvent;
using console::UserBreak;
using Kind = KeyEvent::Kind;

const KeyEvent left_arrow = KeyEvent::extended(75);
const KeyEvent ctrl_break{Kind::ctrl_break, 0};
const KeyEvent ctrl_numlock{Kind::ctrl_numlock, 0};
const KeyEvent terminate{Kind::terminate, 0};

using namespace std::string_literals;

class MeterKeysTest : public ::testing::Test, protected fakes::TestConsole {};

class RecorderKeysTest : public ::testing::Test, protected fakes::TestConsole {
 protected:
  RecorderKeysTest() : TestConsole(fakes::recorder_identity()) {}
};

// poll_key returns at once and takes no idle step when nothing is typed.
TEST_F(MeterKeysTest, PollWithoutAKeyReturnsNoKeyAtOnce) {
  EXPECT_EQ(console.poll_key(), std::nullopt);
  EXPECT_EQ(host.idle_steps, 0);
}

TEST_F(MeterKeysTest, CharacterKeysGiveTheirCharacterAsTyped) {
  // The s suffix makes a std::string, so the loop skips the literal's terminating zero. Control
  // codes such as carriage return, escape, backspace, tab, 0x03 and 0x1a all come back as plain
  // characters here.
  for (const char c : "aA5 \r\x1b\x08\t\x03\x1a"s) {
    host.type(KeyEvent::character(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(console.poll_key(), Key::character(c)) << int(c);
    host.type(KeyEvent::character(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(console.wait_key(), Key::character(c)) << int(c);
  }
}

TEST_F(MeterKeysTest, ExtendedKeyGivesItsScanCode) {
  host.type(left_arrow);
  EXPECT_EQ(console.poll_key(), Key::extended(75));
  host.type(left_arrow);
  EXPECT_EQ(console.wait_key(), Key::extended(75));
}

TEST_F(MeterKeysTest, WaitKeyTakesTheWholeKeyAndLeavesNothingBehind) {
  host.type(left_arrow);
  EXPECT_EQ(console.wait_key(), console::keys::left);
  EXPECT_EQ(keys_waiting(), 0U);
  EXPECT_EQ(console.poll_key(), std::nullopt);
}

TEST_F(MeterKeysTest, KeysTypedAheadComeInOrder) {
  host.type_text("ab");
  host.type(left_arrow);
  EXPECT_EQ(console.wait_key(), Key::character('a'));
  EXPECT_EQ(console.poll_key(), Key::character('b'));
  EXPECT_EQ(console.wait_key(), console::keys::left);
}

// 'y' arrives after 5 idle steps, so the first poll finds nothing and wait_key idles exactly 5
// times, leaving the fake clock at 5 hundredths.
TEST_F(MeterKeysTest, WaitingIdlesBetweenPollsUntilTheKeyComes) {
  host.type(KeyEvent::character('y'), 5);
  EXPECT_EQ(console.poll_key(), std::nullopt);
  EXPECT_EQ(console.wait_key(), Key::character('y'));
  EXPECT_EQ(host.idle_steps, 5);
  EXPECT_EQ(host.clock.hundredth, 5);
}

TEST_F(MeterKeysTest, CtrlBreakIsAnExtendedKeyOfCodeZero) {
  host.type(ctrl_break);
  console.idle();  // not watched: it waits to be read like any key
  EXPECT_EQ(console.poll_key(), Key::extended(0));
  host.type(ctrl_break);
  EXPECT_EQ(console.wait_key(), Key::extended(0));
  EXPECT_EQ(host.discards, 0);
}

// An x typed behind a ctrl_numlock is still read first after idle, and a lone ctrl_numlock leaves
// poll_key with nothing.
TEST_F(MeterKeysTest, CtrlNumLockIsIgnored) {
  host.type(ctrl_numlock);
  host.type_text("x");
  console.idle();
  EXPECT_EQ(console.poll_key(), Key::character('x'));
  host.type(ctrl_numlock);
  EXPECT_EQ(console.poll_key(), std::nullopt);
}

TEST_F(MeterKeysTest, TerminateRequestEndsTheProgramAsABreak) {
  host.type(terminate);
  EXPECT_THROW(console.poll_key(), UserBreak);
  host.type(terminate, 3);
  EXPECT_THROW(console.wait_key(), UserBreak);
}

// Each pass types "ab" and then ctrl_break. Whichever call meets the break throws before returning
// a or b, discards the buffer once and leaves nothing waiting. discards is read on each pass
// because the count carries over between passes.
TEST_F(RecorderKeysTest, CtrlBreakActsAheadOfEarlierKeysAndEmptiesTheBuffer) {
  enum class Call { idle, poll_key, wait_key };
  for (const Call call : {Call::idle, Call::poll_key, Call::wait_key}) {
    host.type_text("ab");
    host.type(ctrl_break);
    const int discards = host.discards;
    EXPECT_THROW(
        {
          switch (call) {
            case Call::idle: console.idle(); break;
            case Call::poll_key: console.poll_key(); break;
            case Call::wait_key: console.wait_key(); break;
          }
        },
        UserBreak)
        << static_cast<int>(call);
    EXPECT_EQ(host.discards, discards + 1);
    EXPECT_EQ(keys_waiting(), 0U);
  }
}

TEST_F(RecorderKeysTest, CtrlBreakTypedDuringAWaitEndsIt) {
  host.type(ctrl_break, 7);
  EXPECT_THROW(console.wait_key(), UserBreak);
  EXPECT_EQ(host.idle_steps, 7);
}

// idle_within_operation leaves both break keys in the buffer, and the next ordinary idle acts on
// the ctrl_break.
TEST_F(RecorderKeysTest, BreakKeysDoNotActWithinABoardOperation) {
  host.type(ctrl_break);
  host.type(ctrl_numlock);
  EXPECT_NO_THROW(console.idle_within_operation());
  EXPECT_EQ(keys_waiting(), 2U);
  EXPECT_THROW(console.idle(), UserBreak);
}

// The second ctrl_numlock does not end the pause. The first ordinary key, z, ends it and is
// swallowed, so q is the next key read, and on_pause is told exactly once each way.
TEST_F(RecorderKeysTest, CtrlNumLockPausesUntilAKeyWhichIsSwallowed) {
  std::string told;
  console.on_pause([&](bool paused) { told += paused ? "held;" : "let go;"; });
  host.type(ctrl_numlock);
  host.type(ctrl_numlock, 2);  // pressing it again keeps pausing
  host.type(KeyEvent::character('z'), 4);
  host.type(KeyEvent::character('q'), 4);
  console.idle();
  EXPECT_GE(host.idle_steps, 4);
  EXPECT_EQ(told, "held;let go;");
  EXPECT_EQ(console.poll_key(), Key::character('q'));
}

// A break arriving during the pause ends the pause, telling on_pause "let go", and throws
// UserBreak with the buffer emptied.
TEST_F(RecorderKeysTest, PauseCanBeEndedByABreak) {
  std::string told;
  console.on_pause([&](bool paused) { told += paused ? "held;" : "let go;"; });
  host.type(ctrl_numlock);
  host.type(ctrl_break, 3);
  host.type(KeyEvent::character('k'), 3);
  EXPECT_THROW(console.poll_key(), UserBreak);
  EXPECT_EQ(keys_waiting(), 0U);
  EXPECT_EQ(told, "held;let go;");
}

// A host that does not report requests ahead still has them acted on when
// they are read in turn.
TEST_F(RecorderKeysTest, RequestsReadInTurnAreActedOn) {
  // Without urgent reporting, the console meets each request only when it reaches it in order. The
  // numlock pause still swallows z, and a ctrl_break typed after a lets a be read first, then
  // throws and discards b.
  host.reports_urgent = false;
  host.type(ctrl_numlock);
  host.type(KeyEvent::character('z'), 2);
  host.type(KeyEvent::character('q'), 2);
  EXPECT_EQ(console.poll_key(), Key::character('q'));

  host.type_text("a");
  host.type(ctrl_break);
  host.type_text("b");
  EXPECT_EQ(console.poll_key(), Key::character('a'));
  EXPECT_THROW(console.poll_key(), UserBreak);
  EXPECT_EQ(keys_waiting(), 0U);
}

// terminate throws like a break but does not discard, so "ab" stays typed.
TEST_F(RecorderKeysTest, TerminateEndsTheRecorderWithoutEmptyingTheBuffer) {
  host.type_text("ab");
  host.type(terminate);
  EXPECT_THROW(console.idle(), UserBreak);
  EXPECT_EQ(host.discards, 0);
}

// For the console, character 3 is an ordinary key returned as keys::ctrl_c, not a break.
TEST_F(RecorderKeysTest, CtrlCIsAnOrdinaryCharacter) {
  host.type(KeyEvent::character(3));
  EXPECT_EQ(console.wait_key(), console::keys::ctrl_c);
}

}  // namespace
