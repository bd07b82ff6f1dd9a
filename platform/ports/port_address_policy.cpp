/*
 * Reads /proc/ioports text into claimed port ranges and decides which board base addresses may be
 * used. refusal_reason checks in order: the switch step and range, the system board's ports below
 * 256, then any claim overlapping the board's ports, naming the last such claim's owner.
 * usable_bases tries every switch position from 0 to 1016 and keeps those that have no reason.
 */
#include "platform/ports/port_address_policy.h"

#include <algorithm>
#include <charconv>
#include <cctype>

namespace platform {

namespace {

// 127 times the step of 8: the highest address the switches give.
constexpr std::uint16_t highest_switch_address = 1016;
constexpr std::uint16_t switch_step = 8;
constexpr std::uint16_t first_expansion_port = 0x100;
// The end of the 16-bit port space. Entries starting above it are dropped, and ranges reaching
// past it are cut there.
constexpr std::uint64_t last_port = 0xFFFF;
// The reason is printed as one screen line; longer owner names are cut.
constexpr std::size_t longest_reason = 79;

constexpr std::string_view prefix = "Ports not tried: ";

struct Entry {
  // The count of leading spaces, which shows how deep an entry is nested.
  std::size_t depth = 0;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::string name;
};

// Rejects empty text, any character that is not a hex digit (including a 0x prefix), and values
// too large for 64 bits.
std::optional<std::uint64_t> hex_number(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "  03f8-03ff : serial": indentation, range, owner.
std::optional<Entry> parse_entry(std::string_view line) {
  // "  03f8-03ff : serial" gives depth 2, first 0x3F8, last 0x3FF and owner "serial". The dash
  // must come before " : ", so a line whose only dash sits in the owner's name is rejected. A
  // reversed range is rejected too.
  Entry entry;
  entry.depth = line.find_first_not_of(' ');
  if (entry.depth == std::string_view::npos) return std::nullopt;
  line.remove_prefix(entry.depth);
  std::size_t dash = line.find('-');
  std::size_t colon = line.find(" : ");
  if (dash == std::string_view::npos || colon == std::string_view::npos || dash > colon) return std::nullopt;
  auto first = hex_number(line.substr(0, dash));
  auto last = hex_number(line.substr(dash + 1, colon - dash - 1));
  if (!first || !last || *first > *last) return std::nullopt;
  entry.first = *first;
  entry.last = *last;
  entry.name = std::string(line.substr(colon + 3));
  return entry;
}

// Only an entry at depth 0 counts as a window, so nested entries with such a name remain claims.
bool is_root_bus_window(const Entry& entry) { return entry.depth == 0 && entry.name.starts_with("PCI Bus"); }

// Uppercase, without leading zeros: 1016 gives "3F8". Eight digits hold any 32-bit value.
std::string hex_text(unsigned value) {
  char digits[8];
  auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  std::string text(digits, end);
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// A claim of 1016 to 1023 owned by serial gives "Ports not tried: 1016 to 1023 (3F8-3FF Hex) are
// in use by serial." room leaves one place for the final period, so the line stays within 79
// characters. The owner's name is dropped entirely when the prefix alone fills the line.
std::string claimed_reason(const ClaimedPorts& claim) {
  std::string text(prefix);
  if (claim.first == claim.last) {
    text += std::to_string(claim.first) + " (" + hex_text(claim.first) + " Hex) is in use by ";
  } else {
    text += std::to_string(claim.first) + " to " + std::to_string(claim.last) + " (" + hex_text(claim.first) + "-" +
            hex_text(claim.last) + " Hex) are in use by ";
  }
  std::size_t room = longest_reason - std::min(longest_reason, text.size() + 1);
  return text + claim.owner.substr(0, room) + ".";
}

}  // namespace

// Blank lines are skipped. A line that does not parse marks the table unreadable, but parsing goes
// on, so the claims are still collected. Empty text stays readable with no claims.
PortTable parse_port_table(std::string_view ioports_text) {
  PortTable table;
  bool any_address_shown = false;
  bool any_entry = false;
  while (!ioports_text.empty()) {
    std::size_t end = ioports_text.find('\n');
    std::string_view line = ioports_text.substr(0, end);
    ioports_text.remove_prefix(end == std::string_view::npos ? ioports_text.size() : end + 1);
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    std::optional<Entry> entry = parse_entry(line);
    if (!entry) {
      table.readable = false;
      continue;
    }
    any_entry = true;
    // Entries ending at 0 cannot show a range, so a table made only of such entries is marked
    // unreadable at the end.
    any_address_shown = any_address_shown || entry->last != 0;
    if (is_root_bus_window(*entry) || entry->first > last_port) continue;
    table.claims.push_back({static_cast<std::uint16_t>(entry->first),
                            static_cast<std::uint16_t>(std::min(entry->last, last_port)), entry->name});
  }
  if (any_entry && !any_address_shown) table.readable = false;
  return table;
}

PortAddressPolicy::PortAddressPolicy(std::vector<ClaimedPorts> claims) : claims_(std::move(claims)) {}

std::optional<std::string> PortAddressPolicy::refusal_reason(std::uint16_t base) const {
  // 1020, for example, is refused as not a multiple of 8, and 1024 as above the switches' range.
  if (base % switch_step != 0 || base > highest_switch_address) {
    return std::string(prefix) + "the board's switches give only multiples of 8 up to 1016.";
  }
  if (base < first_expansion_port) {
    return std::string(prefix) + "ports below 256 (100 Hex) are reserved for the system board.";
  }
  // Nested claims follow the range they sit in: the last one that overlaps
  // names the innermost owner, usually the driver.
  const unsigned top = base + board_ports - 1u;
  const ClaimedPorts* owner = nullptr;
  for (const ClaimedPorts& claim : claims_) {
    if (claim.first <= top && claim.last >= base) owner = &claim;
  }
  if (owner != nullptr) return claimed_reason(*owner);
  return std::nullopt;
}

// Tries all 128 switch positions. Those below 256 are always refused, so at most 96 can be
// returned, lowest first.
std::vector<std::uint16_t> PortAddressPolicy::usable_bases() const {
  std::vector<std::uint16_t> bases;
  for (unsigned base = 0; base <= highest_switch_address; base += switch_step) {
    if (!refusal_reason(static_cast<std::uint16_t>(base))) bases.push_back(static_cast<std::uint16_t>(base));
  }
  return bases;
}

}  // namespace platform
