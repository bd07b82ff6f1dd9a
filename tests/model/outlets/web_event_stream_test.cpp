/*
 * Checks EventHistory, a bounded run of texts kept by id from which the oldest are pushed out, and
 * EventStream, which a client's connection reads from it. A stream starts after a last id and
 * sends its first text. It then sends the entries it has not had, a gap event where entries were
 * pushed out, and texts queued in their place among the entries. full tells when the client has
 * fallen too far behind to be served.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outlets/web/event_history.h"
#include "outlets/web/event_stream.h"
#include "outlets/web/sse_text.h"

namespace {

using outlets::web::EventHistory;
using outlets::web::EventStream;

std::string entry(std::int64_t id) { return std::string("[").append(std::to_string(id)).append("]"); }

EventHistory history_of(std::size_t capacity, const std::vector<std::int64_t>& ids) {
  EventHistory history(capacity);
  for (std::int64_t id : ids) history.append(id, entry(id));
  return history;
}

// Everything the stream gives, read in small pieces as a slow socket takes it.
std::string drain(EventStream& stream, const EventHistory& history) {
  std::string out;
  // Seven bytes at a time split texts across fills. fill returns 0 once nothing waits, which ends
  // the loop.
  char buffer[7];
  while (std::size_t count = stream.fill(history, buffer, sizeof buffer)) out.append(buffer, count);
  return out;
}

TEST(WebEventHistory, FindsTheEntryAfterAnIdAcrossHolesAndEvictions) {
  const EventHistory history = history_of(4, {1, 2, 3, 5, 6, 7});  // 1 and 2 pushed out, 4 never came
  struct Case {
    std::int64_t after;
    bool found;
    std::int64_t id;
    std::int64_t skipped;
  };
  // skipped counts the ids between after and the entry found. After 0 it is 3 - 0 - 1 = 2, the
  // pushed-out 1 and 2. After 3 it is 5 - 3 - 1 = 1, for the missing 4.
  const Case cases[] = {{0, true, 3, 2}, {2, true, 3, 0}, {3, true, 5, 1}, {5, true, 6, 0}, {7, false, 0, 0},
                        {99, false, 0, 0}};
  for (const Case& c : cases) {
    EventHistory::Next next;
    ASSERT_EQ(history.next_after(c.after, next), c.found) << c.after;
    if (!c.found) continue;
    EXPECT_EQ(next.id, c.id) << c.after;
    EXPECT_EQ(next.text, entry(c.id));
    EXPECT_EQ(next.skipped, c.skipped) << c.after;
  }
  // The entry after 1, id 2, was pushed out, while the one after 2, id 3, is still held.
  EXPECT_TRUE(history.overran(1));
  EXPECT_FALSE(history.overran(2));
  EXPECT_EQ(history.latest_id(), 7);
}

TEST(WebEventHistory, ClearedForANewRecording) {
  EventHistory history = history_of(2, {1, 2, 3});
  history.clear();
  EXPECT_FALSE(history.overran(0));
  EXPECT_EQ(history.latest_id(), 0);
  history.append(1, entry(1));
  EventHistory::Next next;
  ASSERT_TRUE(history.next_after(0, next));
  EXPECT_EQ(next.id, 1);
}

TEST(WebEventStream, ResumesAfterTheLastIdOrTellsTheGap) {
  const EventHistory history = history_of(4, {1, 2, 3, 4, 5, 6});
  struct Case {
    std::int64_t after;
    std::string expected;
  };
  const Case cases[] = {
      {4, "hello[5][6]"},
      {6, "hello"},
      {0, "hello" + outlets::web::gap_event(2, 2) + "[3][4][5][6]"},
  };
  for (const Case& c : cases) {
    EventStream stream(c.after, "hello", history);
    EXPECT_FALSE(stream.full(history)) << c.after;
    EXPECT_EQ(drain(stream, history), c.expected) << c.after;
    EXPECT_EQ(stream.last_id(), 6);
    EXPECT_FALSE(stream.has_waiting(history));
  }
}

TEST(WebEventStream, QueuedTextsKeepTheirPlaceAmongEntries) {
  EventHistory history(8);
  EventStream stream(0, "", history);
  history.append(1, entry(1));
  stream.queue("<mark>", history);
  history.append(2, entry(2));
  EXPECT_TRUE(stream.has_waiting(history));
  EXPECT_EQ(drain(stream, history), "[1]<mark>[2]");
  // start_recording queues its text, and the stream then reads the cleared history from its start,
  // so the new id 1 is sent although the stream had already sent id 2.
  stream.start_recording("<new>");
  history.clear();
  history.append(1, entry(1));
  EXPECT_EQ(drain(stream, history), "<new>[1]");
}

TEST(WebEventStream, AClientThatDoesNotReadFillsItsQueue) {
  EventHistory history(3);
  EventStream behind(0, "", history);
  for (std::int64_t id = 1; id <= 3; ++id) history.append(id, entry(id));
  EXPECT_FALSE(behind.full(history));
  history.append(4, entry(4));  // the entry it still needs is gone
  // The stream, still at 0, needs id 1, which the fourth entry pushed out of a history of three.
  EXPECT_TRUE(behind.full(history));

  EventStream flooded(4, "", history);
  const std::string big(EventStream::queued_limit / 2 + 1, 'x');
  flooded.queue(big, history);
  EXPECT_FALSE(flooded.full(history));
  flooded.queue(big, history);
  // Two texts, each over half of queued_limit, together pass it.
  EXPECT_TRUE(flooded.full(history));

  // Every recording that starts queues its state: one each, many times over.
  const EventHistory cleared(3);
  EventStream restarted(0, "", cleared);
  // The loop stops once n copies would pass the limit, here after two. Each start_recording adds
  // its text rather than replacing the last one.
  for (std::size_t n = 0; n * big.size() <= EventStream::queued_limit; ++n) restarted.start_recording(big);
  EXPECT_TRUE(restarted.full(cleared));
}

}  // namespace
