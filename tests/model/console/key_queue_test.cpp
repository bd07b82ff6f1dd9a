/*
 * Checks that KeyQueue gives its urgent events (ctrl_break, ctrl_numlock, terminate) through
 * take_urgent ahead of keys pushed before them, while take returns the remaining keys in push
 * order. It also checks that an end request from request_end comes first and survives discard.
 * Each case uses a fresh queue: it pushes the typed keys, takes one urgent event, then drains the
 * rest.
 */
#include "console/key_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using console::KeyEvent;
using console::KeyQueue;
using Kind = KeyEvent::Kind;

const KeyEvent a = KeyEvent::character('a');
const KeyEvent b = KeyEvent::character('b');
const KeyEvent left = KeyEvent::extended(75);
const KeyEvent ctrl_break{Kind::ctrl_break, 0};
const KeyEvent ctrl_numlock{Kind::ctrl_numlock, 0};
const KeyEvent end{Kind::terminate, 0};

std::vector<KeyEvent> take_all(KeyQueue& queue) {
  std::vector<KeyEvent> keys;
  while (const auto key = queue.take()) keys.push_back(*key);
  return keys;
}

TEST(KeyQueue, UrgentKeysAreTakenAheadOfEarlierKeysWhichStayInOrder) {
  struct Case {
    std::vector<KeyEvent> typed;
    std::optional<KeyEvent> urgent;
    std::vector<KeyEvent> left_after;
  };
  // With two urgent keys typed, take_urgent gives only the first one, ctrl_numlock, and ctrl_break
  // is left for take in its turn.
  const Case cases[] = {
      {{}, std::nullopt, {}},
      {{a, left, b}, std::nullopt, {a, left, b}},
      {{a, ctrl_break, b}, ctrl_break, {a, b}},
      {{a, ctrl_numlock, ctrl_break}, ctrl_numlock, {a, ctrl_break}},
      {{b, end, a}, end, {b, a}},
  };
  for (const Case& c : cases) {
    KeyQueue queue;
    for (const KeyEvent& key : c.typed) queue.push(key);
    EXPECT_EQ(queue.take_urgent(), c.urgent) << c.typed.size();
    EXPECT_EQ(take_all(queue), c.left_after) << c.typed.size();
  }
}

TEST(KeyQueue, AnEndRequestComesAheadOfEveryKeyAndOutlastsADiscard) {
  KeyQueue queue;
  queue.push(a);
  queue.push(ctrl_break);
  queue.request_end();
  EXPECT_EQ(queue.take_urgent(), end);
  EXPECT_EQ(queue.take(), end);
  // size counts only the two pushed keys, not the end request, which is why take still gives end
  // after discard.
  EXPECT_EQ(queue.size(), 2U);
  queue.discard();
  EXPECT_EQ(queue.size(), 0U);
  EXPECT_EQ(queue.take(), end);
}

}  // namespace
