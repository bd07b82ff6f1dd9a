/*
 * Answers POST /marks. The write's origin, body size and note are checked first, then whether a
 * recording takes marks, then the server-wide token bucket. Only then is the mark numbered and
 * queued to the program, answered 202 with its number and note. Refusals before the bucket spend
 * no token.
 */
#include "outlets/web/mark_writes.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "console/cp437.h"
#include "json/json_text.h"

namespace outlets::web {
namespace {

// Control characters (C0, DEL, C1) and the line and paragraph separators.
bool breaks_the_line(char32_t point) {
  return point < 0x20 || (point >= 0x7f && point <= 0x9f) || point == 0x2028 || point == 0x2029;
}

std::optional<std::string> note_fault(std::string_view note) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < note.size();) {
    const std::optional<char32_t> point = console::decode_utf8(note, at);
    if (!point) return "The note is not UTF-8";
    if (breaks_the_line(*point)) return "The note must be one line without control characters";
    // Counts decoded points, not bytes: exactly 200 passes and the 201st fails.
    if (++characters > longest_note) return "The note is longer than 200 characters";
  }
  return std::nullopt;
}

}  // namespace

bool cross_site(const WriteOrigin& from) {
  // same-origin and none pass. same-site is refused as well, since a page on another host of the
  // same site could send it.
  if (from.sec_fetch_site && (*from.sec_fetch_site == "cross-site" || *from.sec_fetch_site == "same-site")) {
    return true;
  }
  if (!from.origin) return false;
  return !from.host || *from.origin != "http://" + std::string(*from.host);
}

NoteReading mark_note(std::string_view body) {
  using Json = nlohmann::json;
  const Json parsed = Json::parse(body.begin(), body.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return {{}, "The body must be a JSON object, e.g. {\"note\": \"door opened\"}"};
  }
  const auto note = parsed.find("note");
  // A missing or null note is a mark with an empty note and no fault.
  if (note == parsed.end() || note->is_null()) return {};
  if (!note->is_string()) return {{}, "The note must be text"};
  std::string text = note->get<std::string>();
  std::optional<std::string> fault = note_fault(text);
  return {std::move(text), std::move(fault)};
}

bool WriteRate::take(ServerClock::time_point now) {
  if (last_) {
    const double seconds = std::chrono::duration<double>(now - *last_).count();
    // Refills by elapsed time, up to burst: from empty, 0.25 s later gives 0.5 tokens (refused)
    // and 0.5 s later gives 1 (taken). A now before last adds none.
    tokens_ = std::min(burst, tokens_ + std::max(0.0, seconds) * per_second);
  }
  last_ = now;
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

Answer MarkWrites::answer(const WriteOrigin& from, std::string_view body, bool body_too_large, bool recording,
                          ServerClock::time_point now) {
  if (cross_site(from)) return text_answer(403, "Marks are taken only from this server's own page");
  if (body_too_large) return text_answer(413, "The body is larger than 4 KiB");
  NoteReading note = mark_note(body);
  if (note.fault) return text_answer(400, *note.fault);
  if (!recording || !requests_.open()) return text_answer(409, "No recording takes marks now");
  if (!rate_.take(now)) {
    Answer answer = text_answer(429, "Too many marks: a few a second at the most");
    answer.headers.emplace_back("Retry-After", "1");
    return answer;
  }
  const int number = events::mark_number_after(last_number_);
  // When the queue is full, the token is already spent but last_number_ stays, so the next write
  // gets the same number.
  if (!requests_.ask({number, note.note})) {
    Answer answer = text_answer(503, "The recording has marks waiting: try again in a moment");
    answer.headers.emplace_back("Retry-After", "1");
    return answer;
  }
  last_number_ = number;
  json::JsonText json;
  json.begin_object().key("mark").number(number).key("note").string(note.note).end_object();
  Answer answer;
  answer.status = 202;
  answer.content_type = "application/json";
  answer.body = json.text() + "\n";
  return answer;
}

}  // namespace outlets::web
