/*
 * Builds the recorder's command-line option table and reads each option into a StartOptions. Each
 * row holds an option's name, help text and start-up value, plus a reader that converts the text
 * the way the matching menu entry or recording key would. A reader that would not take a value
 * throws console::UsageError through refuse, naming the option, the value and its range.
 * take_start_option rebuilds the table for every option it takes and hands the name and value to
 * console::take_option. check_start_options looks only at the finished StartOptions, so --file and
 * --record may come in either order.
 */
#include "chartrec/start_options.h"

#include <limits>
#include <sstream>
#include <variant>

#include "chart/millivolts_text.h"
#include "chart/scale_keys.h"
#include "chart/scales.h"
#include "chartrec/interval_entry.h"
#include "console/entry_conversion.h"
#include "console/key.h"
#include "console/usage_error.h"
#include "board/address_option.h"
#include "quantities/scale_option.h"

namespace chartrec {
namespace {

// The averaging count's accepted range, inclusive at both ends; both limits fit the 16-bit count
// the integer entry converts to.
constexpr std::int16_t fewest_averaged = 1;
constexpr std::int16_t most_averaged = 5000;

// Marked noreturn so a reader can go on to use a value once its check has passed; e.g.
// --channels=2 gives "option --channels=2 is out of range: 0, 1 or 0,1".
[[noreturn]] void refuse(std::string_view name, std::string_view value, std::string_view range) {
  throw console::UsageError("option " + std::string(name) + "=" + std::string(value) + " is out of range: " +
                            std::string(range));
}

// Menu keys "0" and "1": each channel on or off.
void take_channels(Settings& s, std::string_view value) {
  // Only these three exact spellings are taken, so "1,0" or "0, 1" with a blank is refused; the
  // pair is channel 0 then channel 1.
  if (value == "0") {
    s.channel_on = {true, false};
  } else if (value == "1") {
    s.channel_on = {false, true};
  } else if (value == "0,1") {
    s.channel_on = {true, true};
  } else {
    refuse("--channels", value, "0, 1 or 0,1");
  }
}

// The range text --interval quotes, both when the entry cannot read the value and when
// plot_timing_for gives no timing for it.
constexpr std::string_view interval_range =
    "seconds in single precision whose reciprocal is one too, 0 for the shortest (0.054945)";

// Both --interval and --rate end here, so in this file the interval and rate are set together from
// one PlotTiming and never one without the other; what counts as valid is whatever plot_timing_for
// accepts.
void set_timing(Settings& s, std::string_view name, std::string_view value, float typed_interval,
                std::string_view range) {
  const std::optional<PlotTiming> timing = plot_timing_for(typed_interval);
  if (!timing) refuse(name, value, range);
  s.plot_interval = timing->interval;
  s.plot_rate = timing->rate;
}

// Menu key "2": the interval as the entry reads and stores it, the rate in
// step with it.
void take_interval(Settings& s, std::string_view value) {
  // The value goes through the same single-precision conversion as the interval entry, so the
  // float it yields is what gets checked; a variant holding anything but a float means the entry
  // would not take the text.
  const console::EntryResult<float> typed = console::convert_single_entry(value);
  if (!std::holds_alternative<float>(typed)) refuse("--interval", value, interval_range);
  set_timing(s, "--interval", value, std::get<float>(typed), interval_range);
}

// The rate is the interval's reciprocal: the interval 1/HZ, typed at the
// entry, gives it.
void take_rate(Settings& s, std::string_view value) {
  constexpr std::string_view range = "above 0 Hz, its reciprocal a single-precision interval";
  const console::EntryResult<float> typed = console::convert_single_entry(value);
  // The negated comparison also refuses NaN, since every comparison with NaN is false; 0 and
  // negative rates are refused as well.
  if (!std::holds_alternative<float>(typed) || !(std::get<float>(typed) > 0.0f)) refuse("--rate", value, range);
  // The reciprocal is taken in double and only then narrowed to float; e.g. --rate=4 gives an
  // interval of 0.25 s.
  const double interval = 1.0 / static_cast<double>(std::get<float>(typed));
  // An interval below the smallest positive float would become 0 when narrowed, which the
  // --interval help gives as the shortest; refusing it stops a huge rate from quietly meaning
  // that.
  if (interval < static_cast<double>(std::numeric_limits<float>::denorm_min())) refuse("--rate", value, range);
  set_timing(s, "--rate", value, static_cast<float>(interval), range);
}

// Menu key "3": a 16-bit number, rounded as the entry rounds it, from 1 to
// 5000.
void take_averaging(Settings& s, std::string_view value) {
  // The integer entry's own conversion does the rounding and 16-bit limits; when it rejects the
  // text, get_if finds no int16_t and gives null, which the check below refuses before any
  // dereference.
  const console::EntryResult<std::int16_t> typed = console::convert_integer_entry(value);
  const std::int16_t* count = std::get_if<std::int16_t>(&typed);
  // e.g. 0, 5001 or an unreadable text each end in refuse, leaving averaging_count untouched.
  if (!count || *count < fewest_averaged || *count > most_averaged) refuse("--averaging", value, "1 to 5000");
  s.averaging_count = *count;
}

// The recording keys' answers take only a number's characters.
bool is_answer_text(std::string_view text) {
  // Empty text is refused, and otherwise only signs, digits and points pass, so "1e3" or " 5" is
  // turned away here, while text such as "--1.2." passes on for the key's own parsing to judge.
  return !text.empty() && text.find_first_not_of("+-.0123456789") == std::string_view::npos;
}

// Keys P and M together: the positive full scale above the negative one,
// each answer taken as the key takes it.
void take_full_scale(chart::Scales& scales, std::string_view value) {
  constexpr std::string_view range = "PLUS,MINUS in millivolts, PLUS above MINUS";
  // The value is split at the first comma only, so "500,-500" gives "500" and "-500"; a second
  // comma stays in MINUS, where is_answer_text refuses it.
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) refuse("--full-scale", value, range);
  const std::string plus(value.substr(0, comma));
  const std::string minus(value.substr(comma + 1));
  if (!is_answer_text(plus) || !is_answer_text(minus)) refuse("--full-scale", value, range);
  // The answers are applied to a copy, so a refusal of either one leaves the caller's scales as
  // they were.
  chart::Scales set = scales;
  // P is asked first against a negative full scale below any it can meet,
  // then M against the new positive one.
  set.negative_full_scale = std::numeric_limits<float>::lowest();
  // Both answers pass through apply_scale_answer as if the keys were pressed, so the keys' own
  // rules judge them; when P fails, M is never tried, and a false from either refuses the whole
  // option.
  if (!chart::apply_scale_answer(set, console::Key::character('P'), plus) || !chart::apply_scale_answer(set, console::Key::character('M'), minus)) {
    refuse("--full-scale", value, range);
  }
  // Reached only when both answers were taken, so --full-scale changes the two full scales
  // together or not at all.
  scales = set;
}

// Keys V and H: an index above 0.
void take_index(chart::Scales& scales, std::string_view name, char key, std::string_view value,
                std::string_view range) {
  // The character filter runs first, so apply_scale_answer only ever sees number-like text; the V
  // or H key's rules decide the rest of the range.
  if (!is_answer_text(value) || !chart::apply_scale_answer(scales, console::Key::character(key), std::string(value))) refuse(name, value, range);
}

void take_scale_option(quantities::ChannelScalings& scalings, std::string_view value) {
  // quantities::take_scale reads CH:UNIT:GAIN[:OFFSET] into the scalings; a false return is
  // refused with the form text quantities publishes.
  if (!quantities::take_scale(scalings, value)) refuse("--scale", value, quantities::scale_form);
}

// The name as the file prompt reads a typed line: blanks around it
// dropped, a comma ending it unless it is quoted.
std::string file_prompt_name(std::string_view value) {
  // The conversion is the file prompt's own, so --file=" data.dat " gives the name without the
  // blanks; a result that is not a string is refused.
  const console::EntryResult<std::string> name = console::convert_text_entry(value);
  if (!std::holds_alternative<std::string>(name)) refuse("--file", value, "a name the file prompt takes");
  return std::get<std::string>(name);
}

// The settings' start-up values as --help gives them.
std::string shown(float value) {
  // Default stream formatting, so the help shows the start-up interval exactly as a float is
  // printed with six significant digits.
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

// Every reader keeps a reference into options, so the table must not outlive the StartOptions it
// was built for.
std::vector<console::Option> start_option_table(StartOptions& options) {
  Settings& s = options.settings;
  // A default-built Settings supplies the start-up values for the help column, apart from s, which
  // may already hold earlier options.
  const Settings start_up;
  using console::OptionValue;
  return {
      {.name = "--channels",
       .argument = "0|1|0,1",
       .help = "the channels recorded",
       .default_value = "0",
       .read = [&s](std::string_view value) { take_channels(s, value); }},
      {.name = "--interval",
       .argument = "SECONDS",
       .help = "seconds between scans, 0 for the shortest",
       .default_value = shown(start_up.plot_interval),
       .read = [&s](std::string_view value) { take_interval(s, value); }},
      {.name = "--rate",
       .argument = "HZ",
       .help = "scans per second, the interval 1/HZ",
       .read = [&s](std::string_view value) { take_rate(s, value); }},
      {.name = "--averaging",
       .argument = "N",
       .help = "conversions averaged per reading, 1 to 5000",
       .default_value = std::to_string(start_up.averaging_count),
       .read = [&s](std::string_view value) { take_averaging(s, value); }},
      {.name = "--address",
       .argument = "N",
       .help = "the board's base address, decimal or hexadecimal as 0x230",
       .default_value = std::to_string(StartOptions{}.base_address),
       .read = [&options](std::string_view value) { options.base_address = board::base_address_option(value); }},
      {.name = "--full-scale",
       .argument = "PLUS,MINUS",
       .help = "millivolts at the chart's top and bottom, PLUS above MINUS",
       .default_value = chart::whole_millivolts(start_up.scales.positive_full_scale) + "," +
                        chart::whole_millivolts(start_up.scales.negative_full_scale),
       .read = [&s](std::string_view value) { take_full_scale(s.scales, value); }},
      {.name = "--vertical-index",
       .argument = "MV",
       .help = "millivolts per grid division, above 0",
       .default_value = chart::whole_millivolts(start_up.scales.vertical_index),
       .read =
           [&s](std::string_view value) {
             take_index(s.scales, "--vertical-index", 'V', value, "millivolts per division above 0");
           }},
      {.name = "--horizontal-index",
       .argument = "SECONDS",
       .help = "seconds per grid division, above 0",
       .default_value = "automatic",
       .read =
           [&s](std::string_view value) {
             take_index(s.scales, "--horizontal-index", 'H', value, "seconds per division above 0");
           }},
      {.name = "--scale",
       .argument = "CH:UNIT:GAIN[:OFFSET]",
       .help = "channel CH read in UNIT as GAIN times its volts plus OFFSET (0:bar:20 reads 0 to 5 V as 0 to "
               "100 bar); once for each channel scaled",
       .default_value = "millivolts",
       .read = [&s](std::string_view value) { take_scale_option(s.scalings, value); }},
      {.name = "--record",
       .value = OptionValue::none,
       .help = "start recording at once: no menu; a board that does not answer ends the program with status 1; "
               "without a display or key script, run unattended until a termination signal, which ends the "
               "recording as its exit key does (status 0)",
       .read = [&options](std::string_view) { options.record = true; }},
      {.name = "--file",
       .argument = "NAME",
       .help = "the data file --record appends to, read as the file prompt reads a name",
       .default_value = "no file",
       .read =
           [&options](std::string_view value) {
             options.data_file = file_prompt_name(value);
             // The flag is kept apart from the name, so an empty name still counts as a given
             // --file when check_start_options looks.
             options.data_file_given = true;
           }},
  };
}

void take_start_option(StartOptions& options, std::string_view name, std::optional<std::string_view> value) {
  // The table is rebuilt for this call so its readers point into this options;
  // console::take_option finds the row by its name.
  console::take_option(start_option_table(options), name, value);
}

void check_start_options(const StartOptions& options) {
  // Only the finished flags are compared, so the order of the two options on the command line does
  // not matter.
  if (options.data_file_given && !options.record) {
    throw console::UsageError("option --file names the data file of --record: give --record with it");
  }
}

const std::string_view start_option_heading = "Program settings, each as its menu entry or recording key takes it:";

}  // namespace chartrec
