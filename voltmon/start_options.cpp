#include "voltmon/start_options.h"

#include <string>
#include <variant>

#include "board/address_option.h"
#include "console/entry_conversion.h"
#include "console/usage_error.h"
#include "voltmon/meter.h"

namespace voltmon {
namespace {

[[noreturn]] void refuse(std::string_view name, std::string_view value, std::string_view range) {
  throw console::UsageError("option " + std::string(name) + "=" + std::string(value) + " is out of range: " +
                            std::string(range));
}

// A number as the menu's entries read one: 16 bits, rounded halves to even.
std::int16_t entry_integer(std::string_view name, std::string_view value, std::string_view range) {
  const console::EntryResult<std::int16_t> typed = console::convert_integer_entry(value);
  if (!std::holds_alternative<std::int16_t>(typed)) refuse(name, value, range);
  return std::get<std::int16_t>(typed);
}

// Item 1 asks again until the block has a point.
std::int16_t points_option(std::string_view value) {
  constexpr std::string_view range = "1 to 32767";
  const std::int16_t points = entry_integer("--points", value, range);
  if (points < 1) refuse("--points", value, range);
  return points;
}

// Item 3 keeps the code's non-negative remainder by 16.
std::int16_t output_code_option(std::string_view value) {
  const int entry = entry_integer("--output-code", value, "-32768 to 32767, kept as its remainder by 16");
  int code = entry % board::register_map::digital_output_codes;
  if (code < 0) code += board::register_map::digital_output_codes;
  return static_cast<std::int16_t>(code);
}

}  // namespace

bool is_start_option(std::string_view name) {
  for (std::string_view option : {"--address", "--points", "--channel", "--input-range", "--output-code", "--measure"}) {
    if (name == option) return true;
  }
  return false;
}

void take_start_option(StartOptions& options, std::string_view name, std::optional<std::string_view> value) {
  if (name == "--measure") {
    if (value) throw console::UsageError("option --measure takes no value");
    options.measure = true;
    return;
  }
  if (!value) throw console::UsageError("option " + std::string(name) + " needs a value");
  const std::string_view text = *value;
  if (name == "--address") {
    options.base_address = board::base_address_option(text);
  } else if (name == "--points") {
    options.points_to_average = points_option(text);
  } else if (name == "--channel") {
    if (text != "0" && text != "1") refuse(name, text, "0 or 1");
    options.input_channel = text == "0" ? std::int16_t{0} : std::int16_t{1};
  } else if (name == "--input-range") {
    if (text != "bipolar" && text != "unipolar") refuse(name, text, "bipolar or unipolar");
    options.input_mode = text == "bipolar" ? bipolar : unipolar;
  } else if (name == "--output-code") {
    options.digital_output_code = output_code_option(text);
  }
}

const std::string_view start_option_usage =
    "Program settings, each as its menu item takes it:\n"
    "  --address=N           the board's base address that the address question\n"
    "                        offers, decimal or hexadecimal as 0x230 (default 560)\n"
    "  --points=N            conversions averaged per readout, 1 to 32767 (default 1)\n"
    "  --channel=0|1         the input channel (default 0)\n"
    "  --input-range=bipolar|unipolar\n"
    "                        -5 to +5 V, or 0 to +5 V (default bipolar)\n"
    "  --output-code=N       the digital output code, kept as its remainder by 16\n"
    "                        (default 0)\n"
    "  --measure             measure at once: no address question; a board that does\n"
    "                        not answer ends the program with status 1; without a\n"
    "                        display or key script, run unattended until a\n"
    "                        termination signal ends it (status 0)\n";

}  // namespace voltmon
