/*
 * Tests how text in the /proc/ioports form becomes claims and how a policy built from those claims
 * judges a board base address. parse_port_table turns "start-end : owner" lines, indented for
 * nesting, into ClaimedPorts ranges and a readable flag. PortAddressPolicy then refuses a base
 * that is not a multiple of 8 up to 1016, is below 256, or whose four ports overlap a claim,
 * giving a one-line reason. usable_bases lists the bases it does not refuse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/ports/port_address_policy.h"

namespace {

using platform::parse_port_table;
using platform::PortAddressPolicy;

// A virtual machine: little but the serial port in the board's range.
constexpr std::string_view virtual_machine = R"(0000-0cf7 : PCI Bus 0000:00
  0000-001f : dma1
  0020-0021 : pic1
  0040-0043 : timer0
  0050-0053 : timer1
  0060-0060 : keyboard
  0064-0064 : keyboard
  0070-0071 : rtc_cmos
  0080-008f : dma page reg
  00a0-00a1 : pic2
  00c0-00df : dma2
  00f0-00ff : fpu
  03f8-03ff : serial
0cf8-0cff : PCI conf1
0d00-ffff : PCI Bus 0000:00
)";

// A PC with legacy cards, nested claims and a bridge window.
constexpr std::string_view legacy_pc = R"(0000-0cf7 : PCI Bus 0000:00
  0000-001f : dma1
  0060-0060 : keyboard
  00f0-00ff : fpu
  01f0-01f7 : 0000:00:1f.1
    01f0-01f7 : ata_piix
  0230-0233 : MPU-401 UART
  0279-0279 : isapnp read
  0290-029f : pnp 00:08
  02f8-02ff : serial
  0376-0376 : 0000:00:1f.1
  0378-037a : parport0
  03c0-03df : vga+
  03f8-03ff : serial
  0400-047f : pnp 00:00
    0400-0403 : ACPI PM1a_EVT_BLK
0cf8-0cff : PCI conf1
0d00-ffff : PCI Bus 0000:00
  e000-efff : PCI Bus 0000:01
    e000-e07f : 0000:01:00.0
)";

constexpr std::string_view not_a_switch_address =
    "Ports not tried: the board's switches give only multiples of 8 up to 1016.";
constexpr std::string_view reserved = "Ports not tried: ports below 256 (100 Hex) are reserved for the system board.";

// Checking readable here keeps a case from passing on an untrusted table that yields no claims.
PortAddressPolicy policy_for(std::string_view ioports) {
  platform::PortTable table = parse_port_table(ioports);
  EXPECT_TRUE(table.readable);
  return PortAddressPolicy(table.claims);
}

TEST(PortAddressPolicy, RefusesEveryAddressTheBoardCannotSafelyHave) {
  struct Case {
    std::string_view ioports;
    std::uint16_t base;
    std::optional<std::string_view> reason;
  };
  // 561 is not a multiple of 8 and 1024 lies past 1016, while 248 is a switch address but below
  // 256. The message names the claim's whole range, so 664 (298 Hex) is reported as 656 to 671,
  // and a one-port claim such as 279 takes the singular "is". For 496 the nested ata_piix entry is
  // named, not its parent.
  const Case cases[] = {
      {virtual_machine, 560, std::nullopt},
      {virtual_machine, 256, std::nullopt},
      {virtual_machine, 1008, std::nullopt},
      {virtual_machine, 561, not_a_switch_address},
      {virtual_machine, 564, not_a_switch_address},
      {virtual_machine, 1024, not_a_switch_address},
      {virtual_machine, 65535, not_a_switch_address},  // an entry of -1
      {virtual_machine, 0, reserved},
      {virtual_machine, 248, reserved},
      {virtual_machine, 1016, "Ports not tried: 1016 to 1023 (3F8-3FF Hex) are in use by serial."},
      {legacy_pc, 560, "Ports not tried: 560 to 563 (230-233 Hex) are in use by MPU-401 UART."},
      {legacy_pc, 496, "Ports not tried: 496 to 503 (1F0-1F7 Hex) are in use by ata_piix."},
      {legacy_pc, 632, "Ports not tried: 633 (279 Hex) is in use by isapnp read."},
      {legacy_pc, 656, "Ports not tried: 656 to 671 (290-29F Hex) are in use by pnp 00:08."},
      {legacy_pc, 664, "Ports not tried: 656 to 671 (290-29F Hex) are in use by pnp 00:08."},
      {legacy_pc, 888, "Ports not tried: 888 to 890 (378-37A Hex) are in use by parport0."},
      {legacy_pc, 960, "Ports not tried: 960 to 991 (3C0-3DF Hex) are in use by vga+."},
      // 0376 lies between the four-port windows at 0370 and 0378.
      {legacy_pc, 880, std::nullopt},
      {legacy_pc, 768, std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh policy is built for each case, so no case depends on another.
    std::optional<std::string> reason = policy_for(c.ioports).refusal_reason(c.base);
    std::optional<std::string> expected;
    if (c.reason) expected = std::string(*c.reason);
    EXPECT_EQ(reason, expected) << "base " << c.base;
  }
}

TEST(PortAddressPolicy, UsableBasesAreTheFreeSwitchAddressesFrom256) {
  std::vector<std::uint16_t> bases = policy_for(virtual_machine).usable_bases();
  // (1008 - 256) / 8 + 1 = 95; 1016 is left out because its window 3F8-3FB overlaps the serial
  // claim 3F8-3FF.
  ASSERT_EQ(bases.size(), 95u);  // 256..1008 in steps of 8; 1016 is the serial port's
  EXPECT_EQ(bases.front(), 256);
  EXPECT_EQ(bases.back(), 1008);

  std::vector<std::uint16_t> legacy = policy_for(legacy_pc).usable_bases();
  // Every listed base passes refusal_reason, so the list and the per-base check agree.
  for (std::uint16_t base : legacy) EXPECT_FALSE(policy_for(legacy_pc).refusal_reason(base)) << base;
  EXPECT_EQ(std::count(legacy.begin(), legacy.end(), 560), 0);
  // 880 is listed once: the claim at 0376 falls outside its window 370-373.
  EXPECT_EQ(std::count(legacy.begin(), legacy.end(), 880), 1);
}

TEST(PortAddressPolicy, ALongOwnerNameIsCutToOneScreenLine) {
  // The policy can also be built directly from {first, last, owner} claims, bypassing the parser.
  PortAddressPolicy policy({{0x300, 0x31F, std::string(100, 'x')}});
  std::string reason = policy.refusal_reason(0x300).value();
  // The 100-character owner is cut so that the whole reason, closing period included, is 79
  // characters and fits on one 80-column row.
  EXPECT_EQ(reason.size(), 79u);
  EXPECT_TRUE(reason.starts_with("Ports not tried: 768 to 799 (300-31F Hex) are in use by xxx"));
  EXPECT_TRUE(reason.ends_with("x."));
}

TEST(PortTable, ClaimsAreEveryEntryButTheRootBusWindows) {
  platform::PortTable table = parse_port_table(virtual_machine);
  EXPECT_TRUE(table.readable);
  // Of the 15 lines, only the two top-level "PCI Bus 0000:00" windows are dropped, leaving 12
  // nested entries plus PCI conf1, in file order.
  ASSERT_EQ(table.claims.size(), 13u);
  EXPECT_EQ(table.claims.front(), (platform::ClaimedPorts{0x0000, 0x001F, "dma1"}));
  EXPECT_EQ(table.claims.back(), (platform::ClaimedPorts{0x0CF8, 0x0CFF, "PCI conf1"}));

  // A window nested under the root bus leads elsewhere: it counts as claimed.
  platform::PortTable nested = parse_port_table("0000-ffff : PCI Bus 0000:00\n  0300-03ff : PCI Bus 0000:02\n");
  // A bus window nested under the root leads to other devices, so it counts as a claim.
  EXPECT_EQ(nested.claims, (std::vector<platform::ClaimedPorts>{{0x300, 0x3FF, "PCI Bus 0000:02"}}));
}

TEST(PortTable, WideAddressesAreCutToThePortSpace) {
  // The first range is clipped to end at FFFF; the second begins beyond the port space and is
  // dropped altogether.
  platform::PortTable table = parse_port_table("00000000-000fffff : pcie@40000000\n00100000-001fffff : beyond\n");
  EXPECT_TRUE(table.readable);
  EXPECT_EQ(table.claims, (std::vector<platform::ClaimedPorts>{{0x0000, 0xFFFF, "pcie@40000000"}}));
  // With the whole port space claimed, no base is usable.
  EXPECT_TRUE(PortAddressPolicy(table.claims).usable_bases().empty());
}

TEST(PortTable, HiddenOrGarbledTablesAreNotTrusted) {
  // What a reader without CAP_SYS_ADMIN is shown.
  EXPECT_FALSE(parse_port_table("0000-0000 : PCI Bus 0000:00\n  0000-0000 : dma1\n  0000-0000 : serial\n").readable);
  // A line without the "start-end : owner" form, an end below its start, or a non-hex digit each
  // make the whole table unreadable.
  EXPECT_FALSE(parse_port_table("0000-001f : dma1\n03f8 serial\n").readable);
  EXPECT_FALSE(parse_port_table("0000-001f : dma1\n03ff-03f8 : serial\n").readable);
  EXPECT_FALSE(parse_port_table("0000-001f : dma1\n03fg-03ff : serial\n").readable);
  // Empty text is still trusted, and it simply claims nothing.
  platform::PortTable empty = parse_port_table("");
  EXPECT_TRUE(empty.readable);
  EXPECT_TRUE(empty.claims.empty());
}

}  // namespace
