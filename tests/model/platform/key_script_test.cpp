/*
 * Checks parse_key_script, which turns a script text into key, wait and dump items, and KeyScript,
 * which offers those items to the program over a virtual clock. Keys come out in order. A wait
 * holds back what follows for its seconds, counted from the first poll that reaches it, and a dump
 * runs its callback when a key request gets past it. Malformed scripts are refused with a
 * UsageError.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/key_script.h"
#include "console/usage_error.h"
#include "platform/clocks/virtual_clock.h"

namespace {

using console::KeyEvent;
using platform::ScriptItem;

// Fails the test on any item that is not a key, then returns the keys in script order.
std::vector<KeyEvent> keys_of(const std::string& script) {
  std::vector<KeyEvent> keys;
  for (const ScriptItem& item : platform::parse_key_script(script)) {
    EXPECT_EQ(item.kind, ScriptItem::Kind::key);
    keys.push_back(item.key);
  }
  return keys;
}

TEST(KeyScriptParsing, PlainCharactersAndBraces) {
  // A lone '}' is a plain key, while '{{' types a single '{'.
  EXPECT_EQ(keys_of("aZ 9}{{"), (std::vector<KeyEvent>{KeyEvent::character('a'), KeyEvent::character('Z'),
                                                       KeyEvent::character(' '), KeyEvent::character('9'),
                                                       KeyEvent::character('}'), KeyEvent::character('{')}));
  // A UTF-8 character is typed as the PC character that shows it.
  EXPECT_EQ(keys_of("é½"), (std::vector<KeyEvent>{KeyEvent::character(130), KeyEvent::character(171)}));
}

TEST(KeyScriptParsing, NamedKeys) {
  struct Case {
    const char* name;
    KeyEvent key;
  };
  const Case cases[] = {
      {"{Enter}", KeyEvent::character(13)},     {"{Esc}", KeyEvent::character(27)},
      {"{Backspace}", KeyEvent::character(8)},  {"{Tab}", KeyEvent::character(9)},
      {"{Space}", KeyEvent::character(32)},     {"{Ctrl+C}", KeyEvent::character(3)},
      {"{Left}", KeyEvent::extended(75)},       {"{Right}", KeyEvent::extended(77)},
      {"{Up}", KeyEvent::extended(72)},         {"{Down}", KeyEvent::extended(80)},
      {"{Home}", KeyEvent::extended(71)},       {"{End}", KeyEvent::extended(79)},
      {"{PgUp}", KeyEvent::extended(73)},       {"{PgDn}", KeyEvent::extended(81)},
      {"{Insert}", KeyEvent::extended(82)},     {"{Delete}", KeyEvent::extended(83)},
      {"{F1}", KeyEvent::extended(59)},         {"{F10}", KeyEvent::extended(68)},
      {"{F11}", KeyEvent::extended(133)},       {"{F12}", KeyEvent::extended(134)},
      {"{Ctrl+Left}", KeyEvent::extended(115)}, {"{Ctrl+Right}", KeyEvent::extended(116)},
      {"{Ctrl+End}", KeyEvent::extended(117)},  {"{Ctrl+Break}", KeyEvent{KeyEvent::Kind::ctrl_break, 0}},
      {"{Ctrl+NumLock}", KeyEvent{KeyEvent::Kind::ctrl_numlock, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_of(c.name), std::vector<KeyEvent>{c.key}) << c.name;
  // F1 to F10 run on from 59 to 68, one apart; F11 and F12 do not continue that run, as the table
  // shows.
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(keys_of("{F" + std::to_string(n) + "}"), std::vector<KeyEvent>{KeyEvent::extended(std::uint8_t(58 + n))});
  }
}

TEST(KeyScriptParsing, WaitsAndDumps) {
  const std::vector<platform::ScriptItem> items = platform::parse_key_script("{wait 2.5}x{dump out/menu 1}{wait 0}");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].kind, ScriptItem::Kind::wait);
  EXPECT_EQ(items[0].seconds, 2.5);
  EXPECT_EQ(items[1].key, KeyEvent::character('x'));
  EXPECT_EQ(items[2].kind, ScriptItem::Kind::dump);
  // A dump's file name is everything up to the closing brace, spaces and slashes included, and a
  // wait of zero is allowed.
  EXPECT_EQ(items[2].file, "out/menu 1");
  EXPECT_EQ(items[3].kind, ScriptItem::Kind::wait);
  EXPECT_EQ(items[3].seconds, 0.0);
}

TEST(KeyScriptParsing, MalformedScriptsAreUsageErrors) {
  // Refused are unknown names, unclosed braces, waits without a plain non-negative number, dumps
  // without a name, and a brace left open after '{{'. Cut-short UTF-8 is refused too, and so is
  // even a complete three-byte sequence.
  for (const char* bad : {"{Enterr}", "{}", "{F13}", "{F0}", "{Ctrl+D}", "abc{Enter", "{", "{wait}", "{wait }",
                          "{wait x}", "{wait -1}", "{wait 1s}", "{wait nan}", "{wait inf}", "{dump}", "{dump }",
                          "{{{", "\xff", "\xe2\x82", "\xe2\x82\xac"}) {
    EXPECT_THROW(platform::parse_key_script(bad), console::UsageError) << bad;
  }
}

// Offers a script over a virtual clock and records its dumps.
struct ScriptRun {
  platform::VirtualClock clock;
  std::vector<std::string> dumps;
  // Declared after clock and dumps because its constructor takes the clock and a callback that
  // appends to dumps.
  platform::KeyScript script;

  explicit ScriptRun(const std::string& text)
      : script(platform::parse_key_script(text), clock, [this](const std::string& file) { dumps.push_back(file); }) {}
};

TEST(KeyScript, OffersKeysInOrderAsAsked) {
  ScriptRun run("ab");
  EXPECT_TRUE(run.script.holds_key());
  // peek_key shows the next key without taking it.
  EXPECT_EQ(run.script.peek_key(), KeyEvent::character('a'));
  EXPECT_EQ(run.script.next_key(), KeyEvent::character('a'));
  EXPECT_EQ(run.script.next_key(), KeyEvent::character('b'));
  EXPECT_FALSE(run.script.next_key());
  EXPECT_TRUE(run.script.exhausted());
  EXPECT_FALSE(run.script.holds_key());
}

TEST(KeyScript, WaitHoldsBackTheNextKeyForItsTime) {
  ScriptRun run("a{wait 0.05}b");
  EXPECT_EQ(run.script.next_key(), KeyEvent::character('a'));
  // The wait starts at the first poll after 'a'.
  run.clock.wait_until(1.0);
  for (int step = 0; step < 5; ++step) {
    EXPECT_FALSE(run.script.next_key()) << step;
    EXPECT_FALSE(run.script.exhausted());
    EXPECT_TRUE(run.script.holds_key());
    run.clock.idle();
  }
  EXPECT_EQ(run.script.next_key(), KeyEvent::character('b'));
  EXPECT_DOUBLE_EQ(run.clock.seconds_since_start(), 1.05);
}

// Idle steps may last until the script changes by itself: until a running
// wait ends, and otherwise no longer than the program's next look.
TEST(KeyScript, NextChangeIsTheRunningWaitsEndOrNow) {
  ScriptRun run("a{wait 0.25}b");
  run.clock.wait_until(1.0);
  // The next change is the present time both before 'a' is taken and after it, as long as no poll
  // has reached the wait yet.
  EXPECT_DOUBLE_EQ(run.script.next_change(), 1.0);
  EXPECT_EQ(run.script.next_key(), KeyEvent::character('a'));
  EXPECT_DOUBLE_EQ(run.script.next_change(), 1.0);
  EXPECT_FALSE(run.script.next_key());
  // The empty poll started the wait at 1.0, so the next change is its end at 1.25.
  EXPECT_DOUBLE_EQ(run.script.next_change(), 1.25);
  run.clock.wait_until(1.25);
  EXPECT_EQ(run.script.next_key(), KeyEvent::character('b'));
  EXPECT_DOUBLE_EQ(run.script.next_change(), 1.25);
}

TEST(KeyScript, DumpsRunWhenTheProgramAsksPastThem) {
  ScriptRun run("{dump first}a{dump second}{wait 0.01}{dump third}");
  EXPECT_TRUE(run.dumps.empty());
  EXPECT_EQ(run.script.next_key(), KeyEvent::character('a'));
  // The first dump ran on the call that returned 'a'. The second runs on the next poll, which then
  // starts the wait.
  EXPECT_EQ(run.dumps, std::vector<std::string>{"first"});
  EXPECT_FALSE(run.script.next_key());
  EXPECT_EQ(run.dumps, (std::vector<std::string>{"first", "second"}));
  // Only a dump is left, so no key is held, yet the script is not exhausted.
  EXPECT_FALSE(run.script.holds_key());
  EXPECT_FALSE(run.script.exhausted());
  run.clock.idle();
  EXPECT_FALSE(run.script.next_key());
  // After one idle step the 0.01 s wait is over, so the third dump runs and nothing is left.
  EXPECT_EQ(run.dumps, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_TRUE(run.script.exhausted());
}

TEST(KeyScript, PeekingCarriesOutItemsButKeepsTheKey) {
  ScriptRun run("{dump d}{Ctrl+Break}");
  EXPECT_EQ(run.script.peek_key(), (KeyEvent{KeyEvent::Kind::ctrl_break, 0}));
  // Peeking ran the dump once, and taking the key afterwards does not run it again.
  EXPECT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(run.script.next_key(), (KeyEvent{KeyEvent::Kind::ctrl_break, 0}));
  EXPECT_EQ(run.dumps.size(), 1u);
}

TEST(KeyScript, EmptyScriptIsExhaustedAtOnce) {
  ScriptRun run("");
  EXPECT_TRUE(run.script.exhausted());
  EXPECT_FALSE(run.script.holds_key());
  EXPECT_FALSE(run.script.next_key());
}

}  // namespace
