/*
 * Checks which connection ConnectionTable picks to make way when a newcomer opens. open returns
 * the id it displaced, or nullopt when none was displaced, and placed tells whether a connection
 * holds a place. The cases cover three rules: the longest idle connection gives way, logged-in
 * connections are kept over those without a login, and an address gives up its own connections
 * beyond its share, while streams are held back for requests.
 */
#include <gtest/gtest.h>

#include <optional>

#include "outlets/web/connection_table.h"

namespace {

using outlets::web::ConnectionTable;
using Id = ConnectionTable::Id;

TEST(WebConnectionTable, TheConnectionIdleTheLongestMakesWay) {
  ConnectionTable table({.connections = 3, .connections_per_address = 3}, false);
  EXPECT_EQ(table.open(1, "a"), std::nullopt);
  EXPECT_EQ(table.open(2, "b"), std::nullopt);
  EXPECT_EQ(table.open(3, "c"), std::nullopt);
  table.answering(1);
  table.answering(2);
  table.idle(1);  // idle again, later than 3
  // All three places are taken. 3 has been idle since it opened, before 1 went idle again, so 3
  // makes way for 4.
  EXPECT_EQ(table.open(4, "d"), std::optional<Id>(3));
  EXPECT_FALSE(table.placed(3));
  EXPECT_TRUE(table.placed(4));
  table.close(3);
  EXPECT_EQ(table.open(5, "e"), std::optional<Id>(1));
  // Every place is taken by an answer or a newcomer that has not spoken yet.
  table.answering(4);
  table.answering(5);
  // The places hold 2, 4 and 5, all answering, so none makes way. Here nullopt means that 6 found
  // no place at all, as placed shows.
  EXPECT_EQ(table.open(6, "f"), std::nullopt);
  EXPECT_FALSE(table.placed(6));
}

TEST(WebConnectionTable, WhereALoginIsAskedThoseWithoutOneMakeWayFirst) {
  ConnectionTable table({.connections = 2, .connections_per_address = 2}, true);
  table.open(1, "a");
  table.open(2, "b");
  bool placed = false;
  EXPECT_EQ(table.logged_in(1, placed), std::nullopt);
  EXPECT_TRUE(placed);
  EXPECT_EQ(table.open(3, "c"), std::optional<Id>(2)) << "1 is idle longer, but has logged in";
  table.answering(1);
  table.answering(3);
  EXPECT_EQ(table.open(4, "d"), std::nullopt);
  EXPECT_FALSE(table.placed(4));
  // Without a place it finds one once it has logged in and one goes idle.
  table.idle(3);
  // 4 was left without a place. Its login lets it take the place of 3, which is idle and has none.
  EXPECT_EQ(table.logged_in(4, placed), std::optional<Id>(3));
  EXPECT_TRUE(placed);
}

TEST(WebConnectionTable, AnAddressMakesWayForItselfBeyondItsShare) {
  ConnectionTable table({.connections = 4, .connections_per_address = 2}, false);
  table.open(1, "a");
  table.open(2, "b");
  table.open(3, "a");
  // a already holds 1 and 3, its share of two, so its own longest-idle connection, 1, makes way
  // although places are free.
  EXPECT_EQ(table.open(4, "a"), std::optional<Id>(1)) << "the table has room, a has not";
  EXPECT_EQ(table.open(5, "c"), std::nullopt);
  table.answering(3);
  table.answering(4);
  EXPECT_EQ(table.open(6, "a"), std::nullopt) << "b's idle connection is not a's to take";
  EXPECT_FALSE(table.placed(6));
  EXPECT_TRUE(table.placed(2));
}

TEST(WebConnectionTable, StreamsLeaveRoomForRequests) {
  ConnectionTable table({.connections = 8, .connections_per_address = 8, .streams = 3, .streams_per_address = 2},
                        false);
  for (Id id = 1; id <= 5; ++id) table.open(id, id <= 3 ? "a" : "b");
  EXPECT_TRUE(table.room_for_stream(1));
  table.streaming(1);
  table.streaming(2);
  EXPECT_FALSE(table.room_for_stream(3)) << "a has its share of streams";
  EXPECT_TRUE(table.room_for_stream(4));
  table.streaming(4);
  EXPECT_FALSE(table.room_for_stream(5)) << "every stream is taken";
  table.close(1);
  EXPECT_TRUE(table.room_for_stream(5));
  // Streams never make way: only idle connections do.
  EXPECT_EQ(table.open(6, "c"), std::nullopt);
  EXPECT_EQ(table.open(7, "c"), std::nullopt);
  EXPECT_EQ(table.open(8, "c"), std::nullopt);
  EXPECT_EQ(table.open(9, "c"), std::nullopt);
  // After 1 closed, 2 to 5 and then 6 to 9 fill all eight places. The streams 2 and 4 are passed
  // over, and 3, idle the longest, makes way.
  EXPECT_EQ(table.open(10, "c"), std::optional<Id>(3));
}

}  // namespace
