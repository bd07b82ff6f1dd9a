/*
 * Turns the meter's command-line options into a StartOptions, each value held to what the matching
 * menu item would accept. start_option_table builds one console::Option per option, whose read
 * lambda parses the text and writes into the StartOptions it captures by reference, so the table
 * must not outlive that object. take_start_option builds a fresh table for each option and hands
 * it to console::take_option, which picks the entry by name. Any value that is out of range goes
 * through refuse and ends as a console::UsageError, not a silently corrected setting.
 */
#include "voltmon/start_options.h"

#include <string>
#include <variant>

#include "board/address_option.h"
#include "console/entry_conversion.h"
#include "console/usage_error.h"
#include "quantities/scale_option.h"
#include "voltmon/meter.h"

namespace voltmon {
namespace {

// The message names the option, the text as given and the allowed range; for example, --channel=2
// gives "option --channel=2 is out of range: 0 or 1".
[[noreturn]] void refuse(std::string_view name, std::string_view value, std::string_view range) {
  throw console::UsageError("option " + std::string(name) + "=" + std::string(value) + " is out of range: " +
                            std::string(range));
}

// A number as the menu's entries read one: 16 bits, rounded halves to even.
std::int16_t entry_integer(std::string_view name, std::string_view value, std::string_view range) {
  const console::EntryResult<std::int16_t> typed = console::convert_integer_entry(value);
  // Any result of the entry conversion other than a 16-bit integer is refused with the same range
  // text as a value that is too large or too small.
  if (!std::holds_alternative<std::int16_t>(typed)) refuse(name, value, range);
  return std::get<std::int16_t>(typed);
}

// Item 1 asks again until the block has a point.
std::int16_t points_option(std::string_view value) {
  constexpr std::string_view range = "1 to 32767";
  const std::int16_t points = entry_integer("--points", value, range);
  // Zero and negative counts are refused, where the menu would ask again, since no one is there to
  // answer an option.
  if (points < 1) refuse("--points", value, range);
  return points;
}

// Item 3 keeps the code's non-negative remainder by 16.
std::int16_t output_code_option(std::string_view value) {
  const int entry = entry_integer("--output-code", value, "-32768 to 32767, kept as its remainder by 16");
  // C++ keeps the dividend's sign: -3 % 16 is -3, and adding 16 gives 13; 35 gives 3, so every
  // result falls in 0 to 15.
  int code = entry % board::register_map::digital_output_codes;
  if (code < 0) code += board::register_map::digital_output_codes;
  return static_cast<std::int16_t>(code);
}

}  // namespace

std::vector<console::Option> start_option_table(StartOptions& options) {
  // The defaults shown in help come from a default-constructed StartOptions, so they follow its
  // member initialisers; the defaults for --input-range and --scale are fixed text.
  const StartOptions start_up;
  return {
      {.name = "--address",
       .argument = "N",
       .help = "the board's base address that the address question offers, decimal or hexadecimal as 0x230",
       .default_value = std::to_string(start_up.base_address),
       .read = [&options](std::string_view value) { options.base_address = board::base_address_option(value); }},
      {.name = "--points",
       .argument = "N",
       .help = "conversions averaged per readout, 1 to 32767",
       .default_value = std::to_string(start_up.points_to_average),
       .read = [&options](std::string_view value) { options.points_to_average = points_option(value); }},
      {.name = "--channel",
       .argument = "0|1",
       .help = "the input channel",
       .default_value = std::to_string(start_up.input_channel),
       .read =
           [&options](std::string_view value) {
             // Only the exact text "0" or "1" passes, so "00", "+1" or " 1" is refused.
             if (value != "0" && value != "1") refuse("--channel", value, "0 or 1");
             options.input_channel = value == "0" ? std::int16_t{0} : std::int16_t{1};
           }},
      {.name = "--input-range",
       .argument = "bipolar|unipolar",
       .help = "-5 to +5 V, or 0 to +5 V",
       .default_value = "bipolar",
       .read =
           [&options](std::string_view value) {
             if (value != "bipolar" && value != "unipolar") refuse("--input-range", value, "bipolar or unipolar");
             options.input_mode = value == "bipolar" ? bipolar : unipolar;
           }},
      {.name = "--output-code",
       .argument = "N",
       .help = "the digital output code, kept as its remainder by 16",
       .default_value = std::to_string(start_up.digital_output_code),
       .read = [&options](std::string_view value) { options.digital_output_code = output_code_option(value); }},
      {.name = "--scale",
       .argument = "CH:UNIT:GAIN[:OFFSET]",
       .help = "channel CH read in UNIT as GAIN times its volts plus OFFSET (0:bar:20 reads 0 to 5 V as 0 to "
               "100 bar); once for each channel scaled",
       .default_value = "millivolts",
       .read =
           [&options](std::string_view value) {
             // take_scale adds the channel's scaling to the table; text it cannot take is refused,
             // with the expected form given as the range.
             if (!quantities::take_scale(options.scalings, value)) refuse("--scale", value, quantities::scale_form);
           }},
      {.name = "--measure",
       .value = console::OptionValue::none,
       .help = "measure at once: no address question; a board that does not answer ends the program with status 1; "
               "without a display or key script, run unattended until a termination signal ends it (status 0)",
       .read = [&options](std::string_view) { options.measure = true; }},
  };
}

// The table's lambdas are bound to this call's options, and are rebuilt each time an option is
// taken.
void take_start_option(StartOptions& options, std::string_view name, std::optional<std::string_view> value) {
  console::take_option(start_option_table(options), name, value);
}

const std::string_view start_option_heading = "Program settings, each as its menu item takes it:";

}  // namespace voltmon
