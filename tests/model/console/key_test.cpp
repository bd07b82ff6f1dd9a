/*
 * Checks Key's value rules: a character and an extended key with the same code are unequal,
 * upper_case changes only a to z, and is_function_key accepts only the F1 to F12 scan codes.
 */
#include "console/key.h"

#include <gtest/gtest.h>

namespace {

using console::Key;

// A character and the scan code of the same number are different keys.
TEST(KeyTest, CharactersAndScanCodesStayApart) {
  // Character 75 and extended 75, which is keys::left, differ, so the kind is part of equality.
  EXPECT_NE(Key::character(75), console::keys::left);
  EXPECT_NE(Key::character('\0'), console::keys::ctrl_break);
  EXPECT_EQ(console::keys::left, Key::extended(75));
  EXPECT_TRUE(Key::character('\xff').is_character());
  EXPECT_EQ(Key::character('\xff').as_character(), '\xff');
  EXPECT_FALSE(console::keys::ctrl_break.is_character());
}

// Only the letters a to z become capitals; every other key stays itself.
TEST(KeyTest, UpperCaseMakesCapitalsOfLowerCaseLettersOnly) {
  struct Case {
    Key key;
    Key upper;
  };
  // The neighbours '`' and '{' lie just outside a to z and '\xe9' lies above the ASCII range. An
  // extended key with the code of 'e' stays unchanged because it is not a character.
  const Case cases[] = {
      {Key::character('a'), Key::character('A')}, {Key::character('z'), Key::character('Z')},
      {Key::character('e'), Key::character('E')}, {Key::character('E'), Key::character('E')},
      {Key::character('`'), Key::character('`')}, {Key::character('{'), Key::character('{')},
      {Key::character('1'), Key::character('1')}, {Key::character('\xe9'), Key::character('\xe9')},
      {Key::extended('e'), Key::extended('e')},   {console::keys::esc, console::keys::esc},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key.upper_case(), c.upper) << int(c.key.scan_code()) << (c.key.is_character() ? " character" : "");
  }
}

TEST(KeyTest, FunctionKeysAreF1ToF12Only) {
  // F1 to F10 are scan codes 59 to 68, and F11 and F12 are 133 and 134. The second list holds the
  // codes just outside each run, plus a character with code 59.
  for (const Key key : {Key::extended(59), Key::extended(64), Key::extended(68), Key::extended(133),
                        Key::extended(134)}) {
    EXPECT_TRUE(console::keys::is_function_key(key)) << int(key.scan_code());
  }
  for (const Key key : {Key::extended(58), Key::extended(69), Key::extended(135), Key::character(59)}) {
    EXPECT_FALSE(console::keys::is_function_key(key)) << int(key.scan_code());
  }
}

}  // namespace
