#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/pc_keys.h"

namespace {

using console::KeyEvent;

// Every key of the table, with each modifier that gives one, is named, and
// the name reads back as the same key (a script can type what a keyboard
// can); a modifier that gives nothing names no key.
TEST(PcKeys, EveryKeyOfTheTableReadsBackFromItsName) {
  std::set<std::string> names;
  int keys = 0;
  for (const console::PcKey& row : console::named_pc_keys()) {
    EXPECT_TRUE(names.insert(std::string(row.name)).second) << "named twice: " << row.name;
    for (const auto& [prefix, key] : {std::pair{"", row.plain}, std::pair{"Shift+", row.shift},
                                      std::pair{"Ctrl+", row.ctrl}, std::pair{"Alt+", row.alt}}) {
      const std::string written = prefix + std::string(row.name);
      EXPECT_EQ(console::named_key(written), key) << written;
      if (key) ++keys;
    }
  }
  EXPECT_EQ(keys, 15 * 4 - 1 + 12 * 4 + 3);  // Alt+Space types nothing
}

TEST(PcKeys, NamesTheCodesOfThePcKeyboard) {
  struct Case {
    const char* name;
    KeyEvent key;
  };
  const Case cases[] = {
      {"Enter", KeyEvent::character(13)},     {"ctrl+enter", KeyEvent::character(10)},
      {"Alt+Enter", KeyEvent::extended(28)},  {"Shift+Tab", KeyEvent::extended(15)},
      {"Ctrl+Left", KeyEvent::extended(115)}, {"Ctrl+PgUp", KeyEvent::extended(132)},
      {"Alt+Delete", KeyEvent::extended(163)}, {"F10", KeyEvent::extended(68)},
      {"Shift+F1", KeyEvent::extended(84)},   {"Alt+F12", KeyEvent::extended(140)},
      {"Ctrl+C", KeyEvent::character(3)},     {"Ctrl+Break", KeyEvent{KeyEvent::Kind::ctrl_break, 0}},
      {"Ctrl+NumLock", KeyEvent{KeyEvent::Kind::ctrl_numlock, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(console::named_key(c.name), c.key) << c.name;
  for (const char* nothing : {"", "Shift+", "Ctrl+", "Foo", "Ctrl+Foo", "Break", "Alt+Space", "C", "Ctrl+D", "Alt+X"}) {
    EXPECT_EQ(console::named_key(nothing), std::nullopt) << nothing;
  }
}

}  // namespace
