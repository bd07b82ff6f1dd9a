#include "outlets/events_file/wall_time.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace outlets {

std::string iso_wall_time(const console::DateTime& t, int utc_offset_minutes) {
  const char sign = utc_offset_minutes < 0 ? '-' : '+';
  const int offset = std::abs(utc_offset_minutes);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.hundredth, sign, offset / 60, offset % 60);
  return text;
}

int local_utc_offset_minutes(const console::DateTime& t) {
  std::tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;
  if (std::mktime(&local) == static_cast<std::time_t>(-1)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace outlets
