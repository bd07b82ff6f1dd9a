#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "events/mark_requests.h"
#include "outlets/web/request_router.h"
#include "outlets/web/server_part.h"

namespace outlets::web {

// What a write's answer depends on besides its body: where the browser says
// it comes from, and the Host it was sent to.
struct WriteOrigin {
  std::optional<std::string_view> origin;          // the Origin header
  std::optional<std::string_view> sec_fetch_site;  // the Sec-Fetch-Site header
  std::optional<std::string_view> host;            // the Host header
};

// Whether the write comes from a page of another site, which any page a
// user visits could send: an Origin other than this server's own
// (http://HOST), or a browser saying the fetch is cross-site or same-site.
// A client that is no browser (curl) sends neither and is taken.
bool cross_site(const WriteOrigin& from);

inline constexpr std::size_t longest_note = 200;       // characters
inline constexpr std::size_t mark_body_limit = 4096;  // bytes

// The note of a POST /marks body, {"note": "..."} or {} for none; else why
// not: not a JSON object, a note that is not text, longer than
// longest_note characters, not UTF-8, or with a line break or another
// control character.
struct NoteReading {
  std::string note;
  std::optional<std::string> fault;
};
NoteReading mark_note(std::string_view body);

// Lets a few writes through at once and then a few a second: a token
// bucket for the whole server.
class WriteRate {
 public:
  static constexpr double burst = 5.0;
  static constexpr double per_second = 2.0;

  // Takes a token when one is there.
  bool take(ServerClock::time_point now);

 private:
  double tokens_ = burst;
  std::optional<ServerClock::time_point> last_;
};

// POST /marks: a mark with its note, handed to the program's loop through
// its bounded queue and numbered after the last mark told or asked for.
class MarkWrites {
 public:
  explicit MarkWrites(events::MarkRequests& requests) : requests_(requests) {}

  // The program told a mark (a key's or one of these).
  void mark_told(int number) { last_number_ = number; }
  // Whether the program records (recording or paused).
  Answer answer(const WriteOrigin& from, std::string_view body, bool body_too_large, bool recording,
                ServerClock::time_point now);

 private:
  events::MarkRequests& requests_;
  WriteRate rate_;
  int last_number_ = 0;
};

}  // namespace outlets::web
