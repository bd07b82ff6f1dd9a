/*
 * Parses the --sim text, a comma-separated list of key=value items, into a SimWiring that starts
 * from its defaults. Each item is split at its first '=' and passed to apply, which picks a parser
 * by key. The parsers take port numbers, three named clock rates, signal specs split at ':',
 * numbers, and fixed words. An item with no '=', an unknown key or a rejected value throws a
 * UsageError naming the item. A later item for the same key overwrites an earlier one, and an
 * empty text gives the defaults.
 */
#include "host/sim/sim_wiring.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/usage_error.h"

namespace host {

namespace {

// At least one part is always returned, and empty fields are kept: "a,,b" gives "a", "", "b". This
// lets signal read fields[0] without a size check.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A finite decimal number that fills the whole text.
std::optional<double> number(std::string_view text) {
  // A leading space is refused here because strtod would skip it. The copy gives strtod a
  // terminated string.
  if (text.empty() || text.front() == ' ') return std::nullopt;
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(copy.c_str(), &end);
  // The whole text must be consumed, so "1.5x" fails. ERANGE rejects values like "1e999", and
  // isfinite rejects "inf" and "nan", which strtod accepts.
  if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> non_negative(std::string_view text) {
  auto value = number(text);
  if (!value || *value < 0.0) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> port_number(std::string_view text) {
  // Five digits at most keep the sum far below unsigned overflow before the 65535 check. "65536"
  // fails; "00080" gives 80.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<double> clock_rate(std::string_view text) {
  // Only these three exact spellings are accepted.
  if (text == "3.58M") return 3.58e6;
  if (text == "895k") return 895e3;
  if (text == "224k") return 224e3;
  return std::nullopt;
}

std::optional<Signal::Shape> periodic_shape(std::string_view name) {
  if (name == "sine") return Signal::Shape::sine;
  if (name == "square") return Signal::Shape::square;
  if (name == "triangle") return Signal::Shape::triangle;
  return std::nullopt;
}

// dc:V, sine|square|triangle:AMP:HZ[:OFFSET], noise:RMS[:OFFSET].
std::optional<Signal> signal(std::string_view text) {
  auto fields = split(text, ':');
  Signal result;
  // A dc level is stored as the amplitude; the other fields keep their defaults.
  if (fields[0] == "dc" && fields.size() == 2) {
    auto level = number(fields[1]);
    if (!level) return std::nullopt;
    result.amplitude = *level;
    return result;
  }
  if (fields[0] == "noise" && (fields.size() == 2 || fields.size() == 3)) {
    auto rms = non_negative(fields[1]);
    // A missing offset means 0.
    auto offset = fields.size() == 3 ? number(fields[2]) : std::optional<double>(0.0);
    if (!rms || !offset) return std::nullopt;
    result.shape = Signal::Shape::noise;
    result.amplitude = *rms;
    result.offset = *offset;
    return result;
  }
  auto shape = periodic_shape(fields[0]);
  // "sine:1:50" gives amplitude 1 at 50 Hz with offset 0; "sine:1" is rejected.
  if (!shape || (fields.size() != 3 && fields.size() != 4)) return std::nullopt;
  auto amplitude = number(fields[1]);
  auto frequency = non_negative(fields[2]);
  auto offset = fields.size() == 4 ? number(fields[3]) : std::optional<double>(0.0);
  if (!amplitude || !frequency || !offset) return std::nullopt;
  result.shape = *shape;
  result.amplitude = *amplitude;
  result.frequency = *frequency;
  result.offset = *offset;
  return result;
}

// Applies one key=value item; false when the value does not fit the key.
bool apply(SimWiring& wiring, std::string_view key, std::string_view value) {
  if (key == "base") {
    auto base = port_number(value);
    if (base) wiring.base = *base;
    return base.has_value();
  }
  if (key == "clock") {
    auto rate = clock_rate(value);
    if (rate) wiring.clock_hz = *rate;
    return rate.has_value();
  }
  if (key == "ch0" || key == "ch1") {
    auto input = signal(value);
    // "ch1" sets index 1 and "ch0" sets index 0.
    if (input) wiring.channel[key == "ch1" ? 1 : 0] = *input;
    return input.has_value();
  }
  if (key == "noise") {
    auto counts = non_negative(value);
    if (counts) wiring.noise_counts = *counts;
    return counts.has_value();
  }
  if (key == "din") {
    if (value == "0" || value == "1") {
      wiring.digital_input = value == "0" ? SimWiring::DigitalInput::low : SimWiring::DigitalInput::high;
      return true;
    }
    if (!value.starts_with("toggle:")) return false;
    // "toggle:0.5" gives a 0.5-second period; zero or a negative value is rejected.
    auto seconds = number(value.substr(7));
    if (!seconds || *seconds <= 0.0) return false;
    wiring.digital_input = SimWiring::DigitalInput::toggle;
    wiring.toggle_seconds = *seconds;
    return true;
  }
  if (key == "busy") {
    if (value != "normal" && value != "stuck") return false;
    wiring.busy_stuck = value == "stuck";
    return true;
  }
  if (key == "trace") {
    // The value is stored even when empty, but an empty value returns false, so parsing then
    // throws.
    wiring.trace_file = std::string(value);
    return !value.empty();
  }
  return false;
}

}  // namespace

SimWiring parse_sim_wiring(std::string_view text) {
  SimWiring wiring;
  if (text.empty()) return wiring;
  for (std::string_view item : split(text, ',')) {
    std::size_t equals = item.find('=');
    // Splitting at the first '=' lets the value itself contain '=': "trace=a=b" names the file
    // "a=b".
    bool good = equals != std::string_view::npos && apply(wiring, item.substr(0, equals), item.substr(equals + 1));
    if (!good) throw UsageError("--sim: bad item \"" + std::string(item) + "\"");
  }
  return wiring;
}

}  // namespace host
