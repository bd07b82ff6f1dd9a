/*
 * Converts between three forms of a moment: a clock's local date and time, a WallTime, and the
 * fixed text form in hundredths. A WallTime counts local seconds since 1970-01-01 and keeps its
 * UTC offset. wall_time_of and parse_wall_time both count days with std::chrono's civil calendar
 * through local_seconds_of, and wall_time_text splits that count back into a date and a time of
 * day.
 */
#include "event_lines/wall_time.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/types.h"

namespace event_lines {
namespace {

constexpr std::int64_t hundredths_a_day = console::hundredths_per_day;

// Days since 1970-01-01 on the civil calendar, with the time of day added. The offset is not
// applied, so the result stays local.
double local_seconds_of(const std::chrono::year_month_day& date, int hour, int minute, int second, int hundredth) {
  const auto days = static_cast<double>(std::chrono::sys_days(date).time_since_epoch().count());
  return days * console::seconds_per_day + hour * 3600.0 + minute * 60.0 + second + hundredth / 100.0;
}

// A fixed-width field of decimal digits.
std::optional<int> digits_at(std::string_view text, std::size_t at, std::size_t width) {
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool separators_at(std::string_view text) {
  // '0' marks a digit left to digits_at, '+' marks a sign that may be '+' or '-', and every other
  // character must match exactly. The length check comes first so the indexing stays within text.
  constexpr std::string_view form = "0000-00-00T00:00:00.00+00:00";
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '0') continue;
    if (form[i] == '+' ? text[i] != '+' && text[i] != '-' : text[i] != form[i]) return false;
  }
  return true;
}

}  // namespace

WallTime wall_time_of(const console::DateTime& t, int utc_offset_minutes) {
  const std::chrono::year_month_day date{std::chrono::year{t.year}, std::chrono::month{unsigned(t.month)},
                                         std::chrono::day{unsigned(t.day)}};
  return {local_seconds_of(date, t.hour, t.minute, t.second, t.hundredth), utc_offset_minutes};
}

std::string wall_time_text(const WallTime& start, double seconds) {
  // Rounding to whole hundredths before splitting carries x.999 s into the next second instead of
  // printing second 60. The division below floors, so a moment before 1970 falls on the previous
  // day: -1 hundredth gives day -1 and that day's last hundredth.
  const auto hundredths = static_cast<std::int64_t>(std::llround((start.local_seconds + seconds) * 100.0));
  const std::int64_t day_count = hundredths / hundredths_a_day - (hundredths % hundredths_a_day < 0 ? 1 : 0);
  const std::int64_t of_day = hundredths - day_count * hundredths_a_day;
  const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(day_count))};
  // The sign is printed apart from the magnitude, so an offset of -90 minutes gives "-01:30".
  const int offset = std::abs(start.utc_offset_minutes);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%02d%c%02d:%02d", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(of_day / 360'000), int(of_day / 6000 % 60),
                int(of_day / 100 % 60), int(of_day % 100), start.utc_offset_minutes < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return text;
}

std::optional<WallTime> parse_wall_time(std::string_view text) {
  if (!separators_at(text)) return std::nullopt;
  const auto year = digits_at(text, 0, 4), month = digits_at(text, 5, 2), day = digits_at(text, 8, 2);
  const auto hour = digits_at(text, 11, 2), minute = digits_at(text, 14, 2), second = digits_at(text, 17, 2);
  const auto hundredth = digits_at(text, 20, 2), offset_hours = digits_at(text, 23, 2);
  const auto offset_minutes = digits_at(text, 26, 2);
  if (!year || !month || !day || !hour || !minute || !second || !hundredth || !offset_hours || !offset_minutes) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{unsigned(*month)},
                                         std::chrono::day{unsigned(*day)}};
  // date.ok() refuses days a month lacks, such as 2025-02-29. Hundredths need no check, since two
  // digits cannot exceed 99.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59 || *offset_minutes > 59) return std::nullopt;
  // text[22] is the sign that separators_at allowed to be '+' or '-'.
  const int offset = (*offset_hours * 60 + *offset_minutes) * (text[22] == '-' ? -1 : 1);
  return WallTime{local_seconds_of(date, *hour, *minute, *second, *hundredth), offset};
}

}  // namespace event_lines
