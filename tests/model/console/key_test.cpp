#include "console/key.h"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using console::Key;
using namespace std::string_literals;

// A key and its key text turn into each other, whatever the byte.
TEST(KeyTest, KeyAndKeyTextRoundTrip) {
  struct Case {
    Key key;
    std::string text;
  };
  const Case cases[] = {
      {Key::character('a'), "a"},
      {console::keys::esc, "\x1b"},
      {console::keys::enter, "\r"},
      {Key::character('\xff'), "\xff"},
      {Key::character('\0'), "\0"s},
      {console::keys::left, "\0\x4b"s},
      {console::keys::ctrl_break, "\0\0"s},
      {Key::extended(255), "\0\xff"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key.text(), c.text) << c.text;
    EXPECT_EQ(Key::from_text(c.text), c.key) << c.text;
    EXPECT_TRUE(c.key.is_text_of(c.text)) << c.text;
  }
  EXPECT_EQ(Key::from_text(""), std::nullopt);
}

// A character and the scan code of the same number are different keys, and
// a key text that only begins like a key is not that key.
TEST(KeyTest, CharactersAndScanCodesStayApart) {
  EXPECT_NE(Key::character(75), console::keys::left);
  EXPECT_NE(Key::character('\0'), console::keys::ctrl_break);
  EXPECT_FALSE(console::keys::esc.is_text_of(""));
  EXPECT_FALSE(console::keys::esc.is_text_of("\x1b\x1b"));
  EXPECT_FALSE(console::keys::left.is_text_of("\0"s));
}

TEST(KeyTest, FunctionKeysAreF1ToF12Only) {
  for (const Key key : {Key::extended(59), Key::extended(64), Key::extended(68), Key::extended(133),
                        Key::extended(134)}) {
    EXPECT_TRUE(console::keys::is_function_key(key)) << int(key.scan_code());
  }
  for (const Key key : {Key::extended(58), Key::extended(69), Key::extended(135), Key::character(59)}) {
    EXPECT_FALSE(console::keys::is_function_key(key)) << key.text();
  }
}

}  // namespace
