#include "chartrec/start_options.h"

#include <limits>
#include <variant>

#include "chart/scale_keys.h"
#include "chartrec/interval_entry.h"
#include "console/entry_conversion.h"
#include "console/key.h"
#include "console/usage_error.h"
#include "board/address_option.h"

namespace chartrec {
namespace {

constexpr std::int16_t fewest_averaged = 1;
constexpr std::int16_t most_averaged = 5000;

[[noreturn]] void refuse(std::string_view name, std::string_view value, std::string_view range) {
  throw console::UsageError("option " + std::string(name) + "=" + std::string(value) + " is out of range: " +
                            std::string(range));
}

std::string_view needed_value(std::string_view name, std::optional<std::string_view> value) {
  if (!value) throw console::UsageError("option " + std::string(name) + " needs a value");
  return *value;
}

void take_no_value(std::string_view name, std::optional<std::string_view> value) {
  if (value) throw console::UsageError("option " + std::string(name) + " takes no value");
}

// Menu keys "0" and "1": each channel on or off.
void take_channels(Settings& s, std::string_view value) {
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

constexpr std::string_view interval_range =
    "seconds in single precision whose reciprocal is one too, 0 for the shortest (0.054945)";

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
  const console::EntryResult<float> typed = console::convert_single_entry(value);
  if (!std::holds_alternative<float>(typed)) refuse("--interval", value, interval_range);
  set_timing(s, "--interval", value, std::get<float>(typed), interval_range);
}

// The rate is the interval's reciprocal: the interval 1/HZ, typed at the
// entry, gives it.
void take_rate(Settings& s, std::string_view value) {
  constexpr std::string_view range = "above 0 Hz, its reciprocal a single-precision interval";
  const console::EntryResult<float> typed = console::convert_single_entry(value);
  if (!std::holds_alternative<float>(typed) || !(std::get<float>(typed) > 0.0f)) refuse("--rate", value, range);
  const double interval = 1.0 / static_cast<double>(std::get<float>(typed));
  if (interval < static_cast<double>(std::numeric_limits<float>::denorm_min())) refuse("--rate", value, range);
  set_timing(s, "--rate", value, static_cast<float>(interval), range);
}

// Menu key "3": a 16-bit number, rounded as the entry rounds it, from 1 to
// 5000.
void take_averaging(Settings& s, std::string_view value) {
  const console::EntryResult<std::int16_t> typed = console::convert_integer_entry(value);
  const std::int16_t* count = std::get_if<std::int16_t>(&typed);
  if (!count || *count < fewest_averaged || *count > most_averaged) refuse("--averaging", value, "1 to 5000");
  s.averaging_count = *count;
}

// The recording keys' answers take only a number's characters.
bool is_answer_text(std::string_view text) {
  return !text.empty() && text.find_first_not_of("+-.0123456789") == std::string_view::npos;
}

// Keys P and M together: the positive full scale above the negative one,
// each answer taken as the key takes it.
void take_full_scale(chart::Scales& scales, std::string_view value) {
  constexpr std::string_view range = "PLUS,MINUS in millivolts, PLUS above MINUS";
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) refuse("--full-scale", value, range);
  const std::string plus(value.substr(0, comma));
  const std::string minus(value.substr(comma + 1));
  if (!is_answer_text(plus) || !is_answer_text(minus)) refuse("--full-scale", value, range);
  chart::Scales set = scales;
  // P is asked first against a negative full scale below any it can meet,
  // then M against the new positive one.
  set.negative_full_scale = std::numeric_limits<float>::lowest();
  if (!chart::apply_scale_answer(set, console::Key::character('P'), plus) || !chart::apply_scale_answer(set, console::Key::character('M'), minus)) {
    refuse("--full-scale", value, range);
  }
  scales = set;
}

// Keys V and H: an index above 0.
void take_index(chart::Scales& scales, std::string_view name, char key, std::string_view value,
                std::string_view range) {
  if (!is_answer_text(value) || !chart::apply_scale_answer(scales, console::Key::character(key), std::string(value))) refuse(name, value, range);
}

// The name as the file prompt reads a typed line: blanks around it
// dropped, a comma ending it unless it is quoted.
std::string file_prompt_name(std::string_view value) {
  const console::EntryResult<std::string> name = console::convert_text_entry(value);
  if (!std::holds_alternative<std::string>(name)) refuse("--file", value, "a name the file prompt takes");
  return std::get<std::string>(name);
}

}  // namespace

bool is_start_option(std::string_view name) {
  for (std::string_view option : {"--channels", "--interval", "--rate", "--averaging", "--address", "--full-scale",
                                  "--vertical-index", "--horizontal-index", "--file", "--record"}) {
    if (name == option) return true;
  }
  return false;
}

void take_start_option(StartOptions& options, std::string_view name, std::optional<std::string_view> value) {
  Settings& s = options.settings;
  if (name == "--record") {
    take_no_value(name, value);
    options.record = true;
    return;
  }
  const std::string_view text = needed_value(name, value);
  if (name == "--channels") {
    take_channels(s, text);
  } else if (name == "--interval") {
    take_interval(s, text);
  } else if (name == "--rate") {
    take_rate(s, text);
  } else if (name == "--averaging") {
    take_averaging(s, text);
  } else if (name == "--address") {
    options.base_address = board::base_address_option(text);
  } else if (name == "--full-scale") {
    take_full_scale(s.scales, text);
  } else if (name == "--vertical-index") {
    take_index(s.scales, name, 'V', text, "millivolts per division above 0");
  } else if (name == "--horizontal-index") {
    take_index(s.scales, name, 'H', text, "seconds per division above 0");
  } else if (name == "--file") {
    options.data_file = file_prompt_name(text);
    options.data_file_given = true;
  }
}

void check_start_options(const StartOptions& options) {
  if (options.data_file_given && !options.record) {
    throw console::UsageError("option --file names the data file of --record: give --record with it");
  }
}

const std::string_view start_option_usage =
    "Program settings, each as its menu entry or recording key takes it:\n"
    "  --channels=0|1|0,1    the channels recorded (default 0)\n"
    "  --interval=SECONDS    seconds between scans, 0 for the shortest (default 0.1)\n"
    "  --rate=HZ             scans per second, the interval 1/HZ\n"
    "  --averaging=N         conversions averaged per reading, 1 to 5000 (default 1)\n"
    "  --address=N           the board's base address, decimal or hexadecimal as\n"
    "                        0x230 (default 560)\n"
    "  --full-scale=PLUS,MINUS\n"
    "                        millivolts at the chart's top and bottom, PLUS above\n"
    "                        MINUS (default 5000,-5000)\n"
    "  --vertical-index=MV   millivolts per grid division, above 0 (default 1000)\n"
    "  --horizontal-index=SECONDS\n"
    "                        seconds per grid division, above 0 (default automatic)\n"
    "  --record              start recording at once: no menu; a board that does not\n"
    "                        answer ends the program with status 1; without a display\n"
    "                        or key script, run unattended until a termination signal,\n"
    "                        which ends the recording as its exit key does (status 0)\n"
    "  --file=NAME           the data file --record appends to, read as the file\n"
    "                        prompt reads a name (default: no file)\n";

}  // namespace chartrec
