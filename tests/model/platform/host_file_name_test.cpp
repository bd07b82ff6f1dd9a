/*
 * Checks how a file name in PC characters is turned into the host's character set. name_in_codeset
 * converts for a given codeset, host_file_name converts for the current locale, and
 * PosixFileSystem opens files under the converted name.
 */
#include "platform/files/host_file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/fault.h"
#include "platform/files/posix_file_system.h"
#include "tests/temp_dir.h"

namespace {

TEST(HostFileName, PcCharactersAboveAsciiAreSpelledInTheHostsCharacterSet) {
  struct Case {
    std::string pc_name;
    std::string codeset;
    std::string host_name;
  };
  // Bytes up to 127 pass unchanged, backslash and space included, and an ASCII-only codeset falls
  // back to the UTF-8 spelling.
  const std::vector<Case> cases = {
      {"caf\x82.dat", "UTF-8", "caf\xc3\xa9.dat"},
      {"caf\x82.dat", "ANSI_X3.4-1968", "caf\xc3\xa9.dat"},  // the C locale names no such characters
      {"caf\x82.dat", "ISO-8859-1", "caf\xe9.dat"},
      {"\xe1\x9b\xb0.txt", "UTF-8", "\xc3\x9f\xc2\xa2\xe2\x96\x91.txt"},  // ß ¢ ░
      {"data\\run 1.txt", "ISO-8859-1", "data\\run 1.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::name_in_codeset(c.pc_name, c.codeset), c.host_name) << c.codeset;
}

TEST(HostFileName, ACharacterTheHostsSetLacksIsABadFileName) {
  try {
    platform::name_in_codeset("\xb0.dat", "ISO-8859-1");  // ░
    FAIL() << "no fault";
  } catch (const console::Fault& fault) {
    // A character that the target set cannot spell raises a Fault carrying bad_file_name.
    EXPECT_EQ(fault.message(), console::fault_message::bad_file_name);
  }
}

TEST(HostFileName, AFileNamedInPcCharactersIsCreatedUnderItsUtf8Name) {
  // Skipped unless the locale spells this byte in UTF-8, since the expected name depends on it.
  if (std::string(platform::host_file_name("\x82")) != "\xc3\xa9") GTEST_SKIP() << "the locale spells names in another set";
  TempDir dir;
  platform::PosixFileSystem file_system;
  const std::string text = "1.00\r\n";
  file_system.open_for_update(dir.path("caf\x82.dat"))->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_EQ(dir.read("caf\xc3\xa9.dat"), text);
  EXPECT_FALSE(std::filesystem::exists(dir.path("caf\x82.dat")));
}

}  // namespace
