/*
 * Converts the console's local DateTime to and from text and Unix seconds. iso_wall_time writes an
 * ISO 8601 stamp with hundredths and a signed offset. utc_seconds_of_iso reads back only that
 * exact shape and hands the fields to utc_seconds. local_utc_offset_minutes asks the C library for
 * the machine's offset.
 */
#include "outlets/events_file/wall_time.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <chrono>
#include <string>

namespace outlets {

std::string iso_wall_time(const console::DateTime& t, int utc_offset_minutes) {
  // The sign is written on its own and the size of the offset is split into hours and minutes, so
  // -90 gives "-01:30".
  const char sign = utc_offset_minutes < 0 ? '-' : '+';
  const int offset = std::abs(utc_offset_minutes);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.hundredth, sign, offset / 60, offset % 60);
  return text;
}

double utc_seconds(const console::DateTime& t, int utc_offset_minutes) {
  const std::chrono::sys_days day = std::chrono::year_month_day{
      std::chrono::year{t.year}, std::chrono::month{unsigned(t.month)}, std::chrono::day{unsigned(t.day)}};
  const double of_day = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredth / 100.0;
  // Local time minus its offset is UTC: 10:00:00.00 at +60 minutes is 36000 - 3600 seconds into
  // that day.
  return static_cast<double>(day.time_since_epoch().count()) * 86400.0 + of_day - utc_offset_minutes * 60.0;
}

std::optional<double> utc_seconds_of_iso(std::string_view text) {
  console::DateTime t;
  char sign = 0;
  int offset_hours = 0, offset_minutes = 0, length = 0;
  const std::string copy(text);
  // %n stores how many characters were consumed and is not counted as a conversion, so 10 means
  // every field was read. The length check then refuses trailing text.
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%2d%c%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour,
                  &t.minute, &t.second, &t.hundredth, &sign, &offset_hours, &offset_minutes, &length) != 10 ||
      static_cast<std::size_t>(length) != copy.size() || (sign != '+' && sign != '-')) {
    return std::nullopt;
  }
  // sscanf only bounds the digit counts, so a month 13 or a February 30 is refused here.
  const bool date_ok = std::chrono::year_month_day{std::chrono::year{t.year}, std::chrono::month{unsigned(t.month)},
                                                   std::chrono::day{unsigned(t.day)}}
                           .ok();
  if (!date_ok) return std::nullopt;
  const int offset = (offset_hours * 60 + offset_minutes) * (sign == '-' ? -1 : 1);
  return utc_seconds(t, offset);
}

int local_utc_offset_minutes(const console::DateTime& t) {
  std::tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  // -1 lets mktime decide whether summer time applies on that date; a failed mktime gives offset
  // 0, as if local time were UTC.
  local.tm_isdst = -1;
  if (std::mktime(&local) == static_cast<std::time_t>(-1)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace outlets
