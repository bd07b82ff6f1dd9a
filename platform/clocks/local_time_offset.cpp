/*
 * Finds the local UTC offset by letting std::mktime normalize the local fields and fill tm_gmtoff,
 * which is in seconds east of UTC.
 */
#include "platform/clocks/local_time_offset.h"

#include <ctime>

namespace platform {

int local_utc_offset_minutes(const console::DateTime& t) {
  std::tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  // -1 lets mktime decide whether daylight saving time applies at that moment.
  local.tm_isdst = -1;
  // A date mktime cannot represent gives an offset of zero.
  if (std::mktime(&local) == static_cast<std::time_t>(-1)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace platform
