#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "tests/fakes.h"

namespace {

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

TEST_F(MeterKeysTest, PollWithoutAKeyReturnsEmptyAtOnce) {
  EXPECT_EQ(console.poll_key(), "");
  EXPECT_EQ(host.idle_steps, 0);
}

TEST_F(MeterKeysTest, CharacterKeysGiveTheirCharacterAsTyped) {
  for (const char c : "aA5 \r\x1b\x08\t\x03\x1a"s) {
    host.type(KeyEvent::character(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(console.poll_key(), std::string(1, c)) << int(c);
    host.type(KeyEvent::character(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(console.wait_key(), std::string(1, c)) << int(c);
  }
}

TEST_F(MeterKeysTest, ExtendedKeyGivesCodeZeroThenItsScanCode) {
  host.type(left_arrow);
  EXPECT_EQ(console.poll_key(), "\0\x4b"s);
  host.type(left_arrow);
  EXPECT_EQ(console.wait_typed_key().text(), "\0\x4b"s);
}

TEST_F(MeterKeysTest, WaitKeyGivesOneCharacterAndLeavesNothingBehind) {
  host.type(left_arrow);
  EXPECT_EQ(console.wait_key(), "\0"s);
  EXPECT_EQ(keys_waiting(), 0U);
  EXPECT_EQ(console.poll_key(), "");
}

TEST_F(MeterKeysTest, KeysTypedAheadComeInOrder) {
  host.type_text("ab");
  host.type(left_arrow);
  EXPECT_EQ(console.wait_key(), "a");
  EXPECT_EQ(console.poll_key(), "b");
  EXPECT_EQ(console.wait_typed_key().text(), "\0\x4b"s);
}

TEST_F(MeterKeysTest, WaitingIdlesBetweenPollsUntilTheKeyComes) {
  host.type(KeyEvent::character('y'), 5);
  EXPECT_EQ(console.poll_key(), "");
  EXPECT_EQ(console.wait_key(), "y");
  EXPECT_EQ(host.idle_steps, 5);
  EXPECT_EQ(host.clock.hundredth, 5);
}

TEST_F(MeterKeysTest, CtrlBreakIsAnExtendedKeyOfCodeZero) {
  host.type(ctrl_break);
  console.idle();  // not watched: it waits to be read like any key
  EXPECT_EQ(console.poll_key(), "\0\0"s);
  host.type(ctrl_break);
  EXPECT_EQ(console.wait_key(), "\0"s);
  host.type(ctrl_break);
  EXPECT_EQ(console.wait_typed_key().text(), "\0\0"s);
  EXPECT_EQ(host.discards, 0);
}

TEST_F(MeterKeysTest, CtrlNumLockIsIgnored) {
  host.type(ctrl_numlock);
  host.type_text("x");
  console.idle();
  EXPECT_EQ(console.poll_key(), "x");
  host.type(ctrl_numlock);
  EXPECT_EQ(console.poll_key(), "");
}

TEST_F(MeterKeysTest, TerminateRequestEndsTheProgramAsABreak) {
  host.type(terminate);
  EXPECT_THROW(console.poll_key(), UserBreak);
  host.type(terminate, 3);
  EXPECT_THROW(console.wait_key(), UserBreak);
}

TEST_F(RecorderKeysTest, CtrlBreakActsAheadOfEarlierKeysAndEmptiesTheBuffer) {
  enum class Call { idle, poll_key, wait_key, wait_typed_key };
  for (const Call call : {Call::idle, Call::poll_key, Call::wait_key, Call::wait_typed_key}) {
    host.type_text("ab");
    host.type(ctrl_break);
    const int discards = host.discards;
    EXPECT_THROW(
        {
          switch (call) {
            case Call::idle: console.idle(); break;
            case Call::poll_key: console.poll_key(); break;
            case Call::wait_key: console.wait_key(); break;
            case Call::wait_typed_key: console.wait_typed_key(); break;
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

TEST_F(RecorderKeysTest, BreakKeysDoNotActWithinABoardOperation) {
  host.type(ctrl_break);
  host.type(ctrl_numlock);
  EXPECT_NO_THROW(console.idle_within_operation());
  EXPECT_EQ(keys_waiting(), 2U);
  EXPECT_THROW(console.idle(), UserBreak);
}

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
  EXPECT_EQ(console.poll_key(), "q");
}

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
  host.reports_urgent = false;
  host.type(ctrl_numlock);
  host.type(KeyEvent::character('z'), 2);
  host.type(KeyEvent::character('q'), 2);
  EXPECT_EQ(console.poll_key(), "q");

  host.type_text("a");
  host.type(ctrl_break);
  host.type_text("b");
  EXPECT_EQ(console.poll_key(), "a");
  EXPECT_THROW(console.poll_key(), UserBreak);
  EXPECT_EQ(keys_waiting(), 0U);
}

TEST_F(RecorderKeysTest, TerminateEndsTheRecorderWithoutEmptyingTheBuffer) {
  host.type_text("ab");
  host.type(terminate);
  EXPECT_THROW(console.idle(), UserBreak);
  EXPECT_EQ(host.discards, 0);
}

TEST_F(RecorderKeysTest, CtrlCIsAnOrdinaryCharacter) {
  host.type(KeyEvent::character(3));
  EXPECT_EQ(console.wait_typed_key().text(), "\x03");
}

}  // namespace
