#include "outlets/events_file/previous_recording.h"

#include <algorithm>
#include <charconv>

#include "outlets/events_file/wall_time.h"

namespace outlets {
namespace {

// Reads `"key":` and the value after it up to the delimiter, moving on past
// the delimiter.
std::optional<std::string_view> value_of(std::string_view& line, std::string_view key, std::string_view delimiter) {
  const std::string prefix = "\"" + std::string(key) + "\":";
  if (!line.starts_with(prefix)) return std::nullopt;
  const std::size_t end = line.find(delimiter, prefix.size());
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view value = line.substr(prefix.size(), end - prefix.size());
  line.remove_prefix(end + delimiter.size());
  return value;
}

template <typename Number>
std::optional<Number> number_of(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  Number value{};
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

std::optional<std::string_view> quoted(std::optional<std::string_view> text) {
  if (!text || text->size() < 2 || text->front() != '"' || text->back() != '"') return std::nullopt;
  return text->substr(1, text->size() - 2);
}

}  // namespace

std::optional<EventHead> read_event_head(std::string_view line) {
  if (!line.starts_with("{")) return std::nullopt;
  line.remove_prefix(1);
  const std::optional<std::string_view> event = quoted(value_of(line, "event", ","));
  const std::optional<std::string_view> time = quoted(value_of(line, "time", ","));
  const std::optional<double> elapsed = number_of<double>(value_of(line, "elapsed", ","));
  std::optional<std::string_view> record_text = value_of(line, "record", ",");
  if (!record_text) record_text = value_of(line, "record", "}");
  const std::optional<std::int64_t> record = number_of<std::int64_t>(record_text);
  if (!event || !time || !elapsed || !record) return std::nullopt;
  return EventHead{std::string(*event), std::string(*time), *elapsed, *record};
}

std::optional<UncleanEnd> unclean_end(const std::string& last_line, std::int64_t records_now,
                                      std::optional<double> last_record_elapsed, double now_utc_seconds) {
  const std::optional<EventHead> last = read_event_head(last_line);
  if (!last || last->event == "end") return std::nullopt;
  const std::optional<double> seen = utc_seconds_of_iso(last->time);
  if (!seen) return std::nullopt;
  const bool records_followed = records_now > last->record && last_record_elapsed;
  const double later = records_followed ? std::max(0.0, *last_record_elapsed - last->elapsed) : 0.0;
  return UncleanEnd{now_utc_seconds - (*seen + later)};
}

}  // namespace outlets
