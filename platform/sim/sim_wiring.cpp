/*
 * Parses the --sim text, a comma-separated list of key=value items, into a SimWiring that starts
 * from its defaults; a later item of the same key overrides an earlier one. apply dispatches each
 * item to a helper, and the helpers throw BadItem with a reason. parse_sim_wiring turns that into
 * a UsageError quoting the whole item. Numbers must fill their field and be finite, and levels,
 * frequencies and noise are refused where the board's later arithmetic would leave the finite
 * doubles.
 */
#include "platform/sim/sim_wiring.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "board/register_map.h"
#include "console/types.h"
#include "platform/sim/sim_board.h"
#include "platform/sim/sim_signal.h"
#include "console/usage_error.h"

namespace platform {

namespace {

// Why a wiring item cannot be used; parse_sim_wiring names the item.
struct BadItem {
  std::string why;
};

[[noreturn]] void refuse(std::string why) { throw BadItem{std::move(why)}; }

// Built front to back: a literal put in front of a string makes some
// compilers warn of an overlapping copy that cannot happen.
std::string quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result += '"';
  result += text;
  result += '"';
  return result;
}

// The board's arithmetic multiplies levels by its codes per volt and
// frequencies by the time since its start; wiring that would take either
// beyond the finite numbers is refused.
constexpr double longest_run_seconds = 100.0 * 365.25 * console::seconds_per_day;
constexpr double largest_number = std::numeric_limits<double>::max();
constexpr double largest_codes_per_volt = SimBoard::full_scale_codes / board::register_map::highest_input_volts;

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part. split
// never returns an empty vector, and an empty field reaches number, where it is refused.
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
double number(std::string_view text) {
  // strtod would skip a leading space and accept " 1"; this check refuses such text.
  if (text.empty() || text.front() == ' ') refuse(quoted(text) + " is not a number");
  // strtod needs a terminated string, and a string_view need not be one.
  std::string copy(text);
  char* end = nullptr;
  // Cleared so that the ERANGE test below sees only this call's result.
  errno = 0;
  double value = std::strtod(copy.c_str(), &end);
  // Trailing text such as "5V" leaves end short of the copy's end.
  if (end != copy.c_str() + copy.size()) refuse(quoted(text) + " is not a number");
  // strtod accepts "inf" and "nan" and reports overflow such as "1e400" through ERANGE; all of
  // these are refused here.
  if (errno == ERANGE || !std::isfinite(value)) refuse(quoted(text) + " is not a finite number");
  return value;
}

double non_negative(std::string_view text) {
  double value = number(text);
  if (value < 0.0) refuse(quoted(text) + " is negative");
  return value;
}

std::uint16_t port_number(std::string_view text) {
  // At most five digits keeps value below 100000 before the 65535 test, so "65536" is refused and
  // "00080" reads as 80.
  bool digits = !text.empty() && text.size() <= 5 &&
                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  unsigned value = 0;
  for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  if (!digits || value > 65535) refuse(quoted(text) + " is not a port number (0 to 65535)");
  return static_cast<std::uint16_t>(value);
}

// Only these three spellings are accepted, so "3.58e6" is refused. refuse never returns, so no
// final return is needed.
double clock_rate(std::string_view text) {
  if (text == "3.58M") return 3.58e6;
  if (text == "895k") return 895e3;
  if (text == "224k") return 224e3;
  refuse(quoted(text) + " is not a conversion clock (3.58M, 895k or 224k)");
}

// Both field counts include the kind's name: sine:1:50 has three fields, and sine:1:50:0.5 has
// four.
struct SignalKind {
  std::string_view name;
  Signal::Shape shape;
  std::string_view form;
  std::size_t fewest_fields;
  std::size_t most_fields;
};

constexpr SignalKind signal_kinds[] = {
    {"dc", Signal::Shape::dc, "dc:V", 2, 2},
    {"sine", Signal::Shape::sine, "sine:AMP:HZ[:OFFSET]", 3, 4},
    {"square", Signal::Shape::square, "square:AMP:HZ[:OFFSET]", 3, 4},
    {"triangle", Signal::Shape::triangle, "triangle:AMP:HZ[:OFFSET]", 3, 4},
    {"noise", Signal::Shape::noise, "noise:RMS[:OFFSET]", 2, 3},
};

const SignalKind& signal_kind(std::string_view name) {
  for (const SignalKind& kind : signal_kinds) {
    if (kind.name == name) return kind;
  }
  refuse("unknown signal kind " + quoted(name) + " (dc, sine, square, triangle or noise)");
}

void check_finite_codes(const Signal& signal) {
  // Each test is written as !(x <= largest_number) so that a product that overflows to infinity
  // fails it as well.
  if (!((peak_level(signal) - board::register_map::lowest_bipolar_volts) * largest_codes_per_volt <= largest_number)) {
    refuse("the level is too large: the board's codes for it leave the range of numbers");
  }
  if (!(signal.frequency * longest_run_seconds <= largest_number)) {
    refuse("the frequency is too large: the signal's phase leaves the range of numbers");
  }
}

// dc:V, sine|square|triangle:AMP:HZ[:OFFSET], noise:RMS[:OFFSET].
Signal signal(std::string_view text) {
  auto fields = split(text, ':');
  // fields[0] exists even for an empty text, because split always returns at least one part;
  // signal_kind then refuses the empty name.
  const SignalKind& kind = signal_kind(fields[0]);
  if (fields.size() < kind.fewest_fields) refuse("missing field (" + std::string(kind.form) + ")");
  if (fields.size() > kind.most_fields) refuse("too many fields (" + std::string(kind.form) + ")");
  Signal result;
  result.shape = kind.shape;
  // Only the periodic kinds allow four fields, so most_fields tells them apart.
  const bool periodic = kind.most_fields == 4;
  // A noise amplitude is an rms and may not be negative; the other kinds accept negative values,
  // such as dc:-2.5.
  result.amplitude = kind.shape == Signal::Shape::noise ? non_negative(fields[1]) : number(fields[1]);
  if (periodic) result.frequency = non_negative(fields[2]);
  const std::size_t offset_field = periodic ? 3 : 2;
  // The offset is field 2 for noise and field 3 for the periodic kinds. sine:1:50:0.5 sets 0.5;
  // without that field the offset stays 0.
  if (kind.shape != Signal::Shape::dc && fields.size() > offset_field) result.offset = number(fields[offset_field]);
  // Checked on the finished signal, because peak_level depends on shape, amplitude and offset
  // together.
  check_finite_codes(result);
  return result;
}

SimWiring::DigitalInput digital_input(std::string_view value, double& toggle_seconds) {
  if (value == "0") return SimWiring::DigitalInput::low;
  if (value == "1") return SimWiring::DigitalInput::high;
  if (!value.starts_with("toggle:")) refuse(quoted(value) + " is not 0, 1 or toggle:SECONDS");
  // toggle_seconds changes only for toggle, so a later din=0 leaves the earlier value in place.
  toggle_seconds = number(value.substr(7));
  // It must be above zero because SimBoard divides the time by it.
  if (toggle_seconds <= 0.0) refuse(quoted(value.substr(7)) + " is not a positive number of seconds");
  return SimWiring::DigitalInput::toggle;
}

double noise_counts(std::string_view value) {
  double counts = non_negative(value);
  // Noise codes are counts times a gaussian() draw, and no draw exceeds gaussian_peak, so this
  // bounds every draw.
  if (!(counts * gaussian_peak() <= largest_number)) {
    refuse("the noise is too large: its codes leave the range of numbers");
  }
  return counts;
}

// Applies one key=value item.
void apply(SimWiring& wiring, std::string_view key, std::string_view value) {
  if (key == "base") {
    wiring.base = port_number(value);
  } else if (key == "clock") {
    wiring.clock_hz = clock_rate(value);
  } else if (key == "ch0" || key == "ch1") {
    wiring.channel[key == "ch1" ? 1 : 0] = signal(value);
  } else if (key == "noise") {
    wiring.noise_counts = noise_counts(value);
  } else if (key == "din") {
    wiring.digital_input = digital_input(value, wiring.toggle_seconds);
  } else if (key == "busy") {
    // Set before the value is checked: "stuckx" sets it and is then refused, which ends parsing.
    // Plain "stuck" keeps busy_stuck_from from any earlier item, or else 0.
    wiring.busy_stuck = value.starts_with("stuck");
    if (value.starts_with("stuck:")) {
      wiring.busy_stuck_from = non_negative(value.substr(6));
    } else if (value != "normal" && value != "stuck") {
      refuse(quoted(value) + " is neither normal nor stuck (nor stuck:SECONDS)");
    }
  } else if (key == "trace") {
    // SimBoard opens a trace only for a non-empty name, so "trace=" would silently mean no trace;
    // it is refused instead.
    if (value.empty()) refuse("missing file name");
    wiring.trace_file = std::string(value);
  } else {
    refuse("unknown key " + quoted(key) + " (base, clock, ch0, ch1, noise, din, busy or trace)");
  }
}

}  // namespace

SimWiring parse_sim_wiring(std::string_view text) {
  SimWiring wiring;
  // An empty text keeps every default. Otherwise a trailing comma yields an empty item, which is
  // refused for lacking '='.
  if (text.empty()) return wiring;
  for (std::string_view item : split(text, ',')) {
    try {
      // Only the first '=' splits the item, so trace=a=b names the file "a=b".
      std::size_t equals = item.find('=');
      if (equals == std::string_view::npos) refuse("expected key=value");
      apply(wiring, item.substr(0, equals), item.substr(equals + 1));
    } catch (const BadItem& bad) {
      // Only BadItem is caught here; any other exception passes through unchanged.
      throw console::UsageError("--sim: " + quoted(item) + ": " + bad.why);
    }
  }
  return wiring;
}

}  // namespace platform
