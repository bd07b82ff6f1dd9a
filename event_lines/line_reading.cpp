/*
 * Parses one line of the events file into an EventLine, or into a LineFault when the line is no
 * JSON object, nests too deep, lacks event, record or elapsed, or is a start of a newer or broken
 * format. Members reads typed members and gives none for one that is missing or of another kind.
 * read_event_line builds the Moment, and event_of dispatches on the event name to a builder for
 * each kind. Unknown names, and alarm or meaning lines that lack what they need, become an
 * OtherEvent; other missing members fall back to zero or empty text.
 */
#include "event_lines/line_reading.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "event_lines/wall_time.h"
#include "events/alarm.h"
#include "quantities/units.h"

namespace event_lines {
namespace {

using Json = nlohmann::json;

// Deeper nesting than any events line has is refused, so that no line can
// take memory without bound.
constexpr int deepest_nesting = 16;
// Below 2^53, so every whole number up to it is exact in a double and fits std::int64_t.
constexpr double largest_whole_number = 9e15;

// Parses with exceptions off, so bad text yields a discarded value; that value is no object, so
// the result is none.
std::optional<Json> json_object(std::string_view line) {
  bool too_deep = false;
  const Json::parser_callback_t refuse_deep_nesting = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // An object or array that opens at depth 16 or more trips the flag; from then on every
    // callback returns false, and the result is refused in any case.
    if (opens && depth >= deepest_nesting) too_deep = true;
    return !too_deep;
  };
  Json parsed = Json::parse(line.begin(), line.end(), refuse_deep_nesting, false);
  // A line that is valid JSON but an array or a number is damaged too, as only objects carry
  // events.
  if (too_deep || !parsed.is_object()) return std::nullopt;
  return parsed;
}

// The members of one JSON object, each of the kind asked for or none.
class Members {
 public:
  explicit Members(const Json& object) : object_(object) {}

  std::optional<double> number(const char* name) const {
    const Json* value = member(name);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    // Every JSON number, whole or not, is read as a double.
    return value->get<double>();
  }
  // A whole number from 0 that a double holds exactly.
  std::optional<std::int64_t> whole_number(const char* name) const {
    const std::optional<double> value = number(name);
    // Refuses negatives, fractions and values past largest_whole_number: for example, 3.0 gives 3,
    // while 2.5 and -1 give none.
    if (!value || *value < 0 || *value > largest_whole_number || *value != std::floor(*value)) return std::nullopt;
    return static_cast<std::int64_t>(*value);
  }
  std::optional<bool> boolean(const char* name) const {
    const Json* value = member(name);
    if (value == nullptr || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
  }
  std::optional<std::string> text(const char* name) const {
    const Json* value = member(name);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
  }
  // The returned pointers point into the parsed document and are valid only while it lives.
  const Json* object(const char* name) const {
    const Json* value = member(name);
    return value != nullptr && value->is_object() ? value : nullptr;
  }
  const Json* array(const char* name) const {
    const Json* value = member(name);
    return value != nullptr && value->is_array() ? value : nullptr;
  }

 private:
  // Gives nullptr for an absent member, which every accessor turns into none.
  const Json* member(const char* name) const {
    const auto found = object_.find(name);
    return found == object_.end() ? nullptr : &*found;
  }

  // Held by reference, so a Members must not outlive the Json it reads.
  const Json& object_;
};

float float_or_zero(const std::optional<double>& value) { return static_cast<float>(value.value_or(0.0)); }

// Settings lines hold millivolts, and this gives volts: for example, 2500 gives 2.5, and an absent
// value gives 0.
float volts_of(const std::optional<double>& millivolts) {
  return static_cast<float>(millivolts.value_or(0.0) / 1000.0);
}

// Digits beyond these are no instrument's.
constexpr double most_digits = 30.0;

// A scale needs a unit that unit_spelling accepts, a finite nonzero gain and a finite offset;
// otherwise it is none, and the meaning carries no scaling.
std::optional<quantities::Scaling> scaling_of(const Json* object) {
  if (object == nullptr) return std::nullopt;
  const Members members(*object);
  const std::optional<std::string> unit = quantities::unit_spelling(members.text("unit").value_or(""));
  const std::optional<double> gain = members.number("gain");
  const std::optional<double> offset = members.number("offset");
  if (!unit || !gain || !std::isfinite(*gain) || *gain == 0.0 || !offset || !std::isfinite(*offset)) {
    return std::nullopt;
  }
  return quantities::Scaling{*unit, *gain, *offset};
}

// Entries that are not strings, and names that flag_named does not know, are skipped, so such
// flags are dropped rather than refusing the line.
quantities::Flags flags_of(const Json* array) {
  quantities::Flags flags;
  if (array == nullptr) return flags;
  for (const Json& name : *array) {
    if (!name.is_string()) continue;
    if (const std::optional<quantities::Flag> flag = quantities::flag_named(name.get<std::string>())) flags.add(*flag);
  }
  return flags;
}

// One channel's meaning; none where its unit is not one a unit may be, so
// that nothing a damaged line holds reaches a screen, a column or a page.
std::optional<quantities::ChannelMeaning> meaning_of(const Members& members) {
  const std::optional<std::string> unit = quantities::unit_spelling(members.text("unit").value_or(""));
  // Without a unit that unit_spelling accepts, the whole meaning is refused.
  if (!unit) return std::nullopt;
  quantities::ChannelMeaning meaning;
  // An unknown quantity name falls back to other rather than refusing the meaning.
  meaning.quantity = quantities::quantity_named(members.text("quantity").value_or("")).value_or(quantities::Quantity::other);
  meaning.unit = *unit;
  meaning.flags = flags_of(members.array("flags"));
  const std::optional<double> digits = members.number("digits");
  // Digits are taken only when whole and within ±30: for example, 3 is kept, while 2.5 or 40 leave
  // the default.
  if (digits && *digits == std::floor(*digits) && std::abs(*digits) <= most_digits) {
    meaning.digits = static_cast<int>(*digits);
  }
  meaning.scaling = scaling_of(members.object("scale"));
  return meaning;
}

// The channels' meanings as the settings' list gives them; a channel it
// leaves out is plain millivolts, as in a file written before meanings.
quantities::ChannelMeanings meanings_of(const Json* array) {
  // Value-initialised, so both channels start at the default meaning.
  quantities::ChannelMeanings meanings{};
  if (array == nullptr) return meanings;
  for (const Json& entry : *array) {
    if (!entry.is_object()) continue;
    const Members members(entry);
    const std::optional<std::int64_t> channel = members.whole_number("channel");
    // Only channels 0 and 1 are taken; whole_number has already ruled out negatives and fractions.
    if (!channel || *channel > 1) continue;
    if (const std::optional<quantities::ChannelMeaning> meaning = meaning_of(members)) {
      // A later entry for the same channel overwrites an earlier one.
      meanings[static_cast<std::size_t>(*channel)] = *meaning;
    }
  }
  return meanings;
}

// The chart's settings as the settings object gives them; the board's
// address and clock are the start's own members.
events::RecordingSettings settings_of(const Json* object) {
  events::RecordingSettings settings;
  // A missing settings object gives default settings rather than a fault.
  if (object == nullptr) return settings;
  const Members members(*object);
  if (const Json* channels = members.array("channels")) {
    for (const Json& channel : *channels) {
      // Only entries equal to 0 or 1 count, so strings and other values are skipped; a repeated
      // channel just sets the flag again.
      if (channel == 0 || channel == 1) settings.channel_on[channel.get<std::size_t>()] = true;
    }
  }
  settings.plot_interval = float_or_zero(members.number("plot_interval"));
  // A fractional, negative or absent averaging count reads as 0.
  settings.averaging_count = static_cast<int>(members.whole_number("averaging_count").value_or(0));
  settings.positive_full_scale = volts_of(members.number("positive_full_scale_mv"));
  settings.negative_full_scale = volts_of(members.number("negative_full_scale_mv"));
  settings.vertical_index = volts_of(members.number("vertical_index_mv"));
  settings.horizontal_index = float_or_zero(members.number("horizontal_index"));
  settings.meanings = meanings_of(members.array("meanings"));
  return settings;
}

std::variant<EventLine, LineFault> start_of(const Members& line, const Moment& at) {
  const std::optional<double> format = line.number("format");
  // Checked before anything else, so a newer format is told apart from damage even when other
  // members are missing: format 2, or 1.5, gives newer_format.
  if (format && *format > newest_format) return LineFault::newer_format;
  const std::optional<std::int64_t> whole_format = line.whole_number("format");
  const std::optional<std::int64_t> bytes_before = line.whole_number("data_file_bytes_before");
  // A start needs a whole format, a wall time that parse_wall_time accepts and the byte count;
  // missing any of them is damage.
  if (!whole_format || !parse_wall_time(at.time) || !bytes_before) return LineFault::damaged;
  std::optional<double> unclean_gap;
  // Only the text unclean marks an unclean gap, and a missing gap then counts as 0 seconds.
  if (line.text("previous_end") == "unclean") unclean_gap = line.number("gap").value_or(0.0);
  events::RecordingSettings settings = settings_of(line.object("settings"));
  // The base address and clock class come from the line itself, not from its settings object.
  settings.base_address = static_cast<int>(line.whole_number("base_address").value_or(0));
  settings.clock_class = line.text("clock_class").value_or("");
  return Start{.at = at,
               .format = static_cast<int>(*whole_format),
               .machine = {line.text("program").value_or(""), line.text("version").value_or(""),
                           line.text("board").value_or(""), line.text("sim").value_or(""),
                           line.text("device").value_or("")},
               .settings = settings,
               .data_file = line.text("data_file").value_or(""),
               .data_file_bytes_before = static_cast<std::uint64_t>(*bytes_before),
               .unclean_gap = unclean_gap};
}

// An alarm line needs channel 0 or 1, a known kind and an active flag; without them it becomes an
// OtherEvent named alarm, not a fault.
EventLine alarm_of(const Members& line, const Moment& at) {
  const std::optional<std::int64_t> channel = line.whole_number("channel");
  const std::optional<std::string> kind = line.text("kind");
  const std::optional<bool> active = line.boolean("active");
  std::optional<events::AlarmKind> alarm_kind;
  for (const events::AlarmKind known : {events::AlarmKind::above, events::AlarmKind::below}) {
    // The kind is matched against the names that alarm_kind_name gives, the same names the writer
    // uses.
    if (kind == events::alarm_kind_name(known)) alarm_kind = known;
  }
  if (!channel || *channel > 1 || !alarm_kind || !active) return OtherEvent{at, "alarm"};
  events::AlarmChange change;
  change.channel = static_cast<int>(*channel);
  change.kind = *alarm_kind;
  change.threshold_millivolts = float_or_zero(line.number("threshold_mv"));
  change.active = *active;
  change.millivolts = float_or_zero(line.number("millivolts"));
  change.scan = line.whole_number("scan").value_or(0);
  // The alarm object has no elapsed member of its own; it takes the line's moment, narrowed to
  // float.
  change.elapsed = static_cast<float>(at.elapsed);
  return AlarmChanged{at, change};
}

// A change that does not say which channel, or to what, is passed over.
EventLine meaning_change_of(const Members& line, const Moment& at) {
  const std::optional<std::int64_t> channel = line.whole_number("channel");
  const std::optional<quantities::ChannelMeaning> meaning = meaning_of(line);
  if (!channel || *channel > 1 || !meaning) return OtherEvent{at, "meaning"};
  // A missing scan reads as 0.
  return MeaningChanged{at, static_cast<int>(*channel), line.whole_number("scan").value_or(0), *meaning};
}

// Dispatches on the exact event name; only start can give a fault, and every other kind gives an
// event even from sparse members.
std::variant<EventLine, LineFault> event_of(const std::string& event, const Members& line, const Moment& at) {
  if (event == "start") return start_of(line, at);
  if (event == "restart") return Restart{at, settings_of(line.object("settings"))};
  if (event == "mark") {
    const std::optional<std::int64_t> mark = line.whole_number("mark");
    // A mark above 9, or an absent mark, reads as 0.
    const int number = mark && *mark <= 9 ? static_cast<int>(*mark) : 0;
    // A missing note reads as empty text, the same as a key's mark.
    return MarkPlaced{at, number, line.whole_number("scan").value_or(0), line.text("note").value_or("")};
  }
  if (event == "alarm") return alarm_of(line, at);
  if (event == "missed") {
    // Missing counts and times read as 0.
    return Missed{at, line.whole_number("scans").value_or(0), line.whole_number("last_record").value_or(0),
                  line.number("last_elapsed").value_or(0.0)};
  }
  if (event == "meaning") return meaning_change_of(line, at);
  if (event == "end") {
    const std::optional<std::int64_t> bytes = line.whole_number("data_file_bytes");
    // A cause that end_cause_named does not know gives none; the byte count stays none when absent
    // rather than becoming 0.
    return Ended{at, events::end_cause_named(line.text("cause").value_or("")), line.text("message").value_or(""),
                 bytes ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*bytes)) : std::nullopt};
  }
  // An unknown name is kept with its text, so that event_name can report it.
  return OtherEvent{at, event};
}

}  // namespace

std::variant<EventLine, LineFault> read_event_line(std::string_view text) {
  const std::optional<Json> object = json_object(text);
  // Damaged when the line is not a JSON object or nests too deep.
  if (!object) return LineFault::damaged;
  const Members line(*object);
  const std::optional<std::string> event = line.text("event");
  const std::optional<std::int64_t> record = line.whole_number("record");
  const std::optional<double> elapsed = line.number("elapsed");
  // An empty event name, a missing or fractional record, or a non-numeric elapsed is damage, not
  // an OtherEvent.
  if (!event || event->empty() || !record || !elapsed) return LineFault::damaged;
  // A missing time is left empty here and is checked only for a start.
  return event_of(*event, line, Moment{line.text("time").value_or(""), *elapsed, *record});
}

}  // namespace event_lines
