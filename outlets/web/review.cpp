/*
 * Answers the review's requests by reading each entry's data file only when a request needs it.
 * answer() routes to recordings() or history(), and each of them calls read_on() to bring an entry
 * up to date first. read_on() first takes over a finished worker reading. It then either catches
 * the file up on this thread or, once the data passes most_bytes_read_here, hands a fresh read to
 * the IndexingWorker, and answers keep the entry's earlier file meanwhile. The board text is
 * cached in board_ and set from the first entry's events, through board() or while recordings are
 * listed.
 */
#include "outlets/web/review.h"

#include <algorithm>

#include "event_lines/event_line.h"
#include "json/json_text.h"
#include "outlets/web/review_json.h"
#include "record_index/columns.h"
#include "outlets/web/csv_download.h"

namespace outlets::web {
namespace {

// At most this much of a data file is read on the server's thread for one
// request (a million records, some milliseconds' work from the page cache),
// so that a short file's span is answered at once; more is read on the
// worker.
constexpr std::uint64_t most_bytes_read_here = std::uint64_t{32} << 20;

// Every JSON answer ends with a line end, and its headers stay empty unless the caller adds some.
Answer json_answer(unsigned status, std::string body) {
  Answer answer;
  answer.status = status;
  answer.content_type = "application/json";
  answer.body = std::move(body) + "\n";
  return answer;
}

// A file of which nothing has been read yet: the client is to ask again.
Answer still_indexing(std::size_t file) {
  // The 503 status, the indexing flag in the body and a one-second Retry-After together tell a
  // polling client to come back shortly.
  Answer answer = json_answer(503, error_json("file " + std::to_string(file) + " is being indexed", true));
  answer.headers.emplace_back("Retry-After", "1");
  return answer;
}

}  // namespace

std::string csv_file_name(const std::string& name, std::size_t number, double from, double to) {
  // When the name has no slash, npos plus one wraps to zero and the whole name is kept;
  // "runs/bench.dat" gives "bench.dat".
  std::string stem = name.substr(name.find_last_of('/') + 1);
  // Requiring dot > 0 keeps a name such as ".hidden" whole instead of emptying it, while
  // "bench.dat" becomes "bench".
  if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  for (char& c : stem) {
    const bool safe =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    // Each byte outside ASCII letters, digits, '-' and '_' becomes '_', so quotes and spaces
    // cannot break the quoted header value; a multibyte UTF-8 character becomes several
    // underscores.
    if (!safe) c = '_';
  }
  // An empty stem happens, for example, when the name ends in a slash.
  if (stem.empty()) stem = "recording";
  return stem + "-rec" + std::to_string(number) + "-" + json::shortest_decimal(from) + "-" +
         json::shortest_decimal(to) + ".csv";
}

Review::Review(record_index::HostFiles* files, std::vector<std::string> paths, std::string host)
    : files_(files), host_(std::move(host)) {
  // Each starting path is also its own name; the file and the worker handle stay empty until the
  // first request reads the entry.
  for (std::string& path : paths) entries_.push_back({path, path, nullptr, {}, nullptr});
  // Without host files there is no worker, and read_on() returns null for every entry.
  if (files_) worker_ = std::make_unique<IndexingWorker>(*files_);
}

void Review::follow(const std::string& path, const std::string& name, std::uint64_t start_offset) {
  // The offset is set even when the same file is followed again, so a new recording in it counts
  // as ongoing from its own start.
  ongoing_from_ = start_offset;
  // When the only entry is already this file, it is kept together with all that has been read of
  // it.
  if (entries_.size() == 1 && entries_.front().path == path) return;
  // Every other entry is dropped and its worker reading is cancelled; a download that shares an
  // entry's file keeps that file alive through the shared_ptr.
  forget_entries();
  entries_.push_back({name, path, nullptr, {}, nullptr});
}

void Review::forget_entries() {
  for (Entry& entry : entries_) {
    if (entry.indexing) IndexingWorker::cancel(*entry.indexing);
  }
  entries_.clear();
}

// The worker's reading, once done, takes the place of what was read here.
void Review::take_indexed(Entry& entry) {
  // While a worker reading is pending, the entry keeps its older file untouched.
  if (!entry.indexing || !entry.indexing->done()) return;
  entry.file = entry.indexing->file();
  // A failed reading leaves the file null and keeps its fault, so the next read_on() starts again
  // by opening the file.
  entry.fault = entry.file ? std::string() : entry.indexing->fault();
  // Dropping the handle lets later requests read on this thread again.
  entry.indexing.reset();
}

void Review::read_on_here(Entry& entry) {
  if (!entry.file) {
    std::unique_ptr<record_index::HostDataFile> opened = files_->open_data_file(entry.path);
    // On first opening, a file larger than the limit goes to the worker together with its open
    // handle, and entry.file stays null until the worker is done.
    if (opened->data().size() > most_bytes_read_here) {
      entry.indexing = worker_->index(entry.path, std::move(opened));
      return;
    }
    entry.file = std::make_shared<record_index::FollowedFile>(*files_, entry.path, std::move(opened));
  } else if (entry.file->look() > most_bytes_read_here) {
    // Read anew from its start beside the one read so far, which the
    // answers hold meanwhile (none, when the file was read anew).
    entry.indexing = worker_->index(entry.path, nullptr);
    // Returning here skips catch_up, so the older reading is not advanced while the worker reads.
    return;
  }
  // Reaching this line means the file is new and short or has grown by little; once catch_up
  // succeeds, any earlier fault is cleared.
  entry.file->catch_up();
  entry.fault.clear();
}

record_index::FollowedFile* Review::read_on(Entry& entry) {
  if (!files_) return nullptr;
  take_indexed(entry);
  // The file may be null here, when nothing had been read before the worker started.
  if (entry.indexing) return entry.file.get();
  // An exception from opening or reading becomes the entry's fault with a null file, and the next
  // request tries again from opening.
  try {
    read_on_here(entry);
  } catch (const std::exception& error) {
    entry.file.reset();
    entry.fault = error.what();
  }
  return entry.file.get();
}

const std::string& Review::board_of(const record_index::EventsLog* events) {
  if (!events) return board_;
  // The recordings are searched from the last one back, and the first with a board word wins; when
  // none has one, board_ keeps its earlier text.
  for (auto told = events->recordings.rbegin(); told != events->recordings.rend(); ++told) {
    if (!told->board.empty()) {
      board_ = board_text(*told);
      break;
    }
  }
  return board_;
}

// Only the events file, which is short: the data file is left to the
// requests that need it.
std::string Review::board() {
  // With no entries or no host files, the cached text is returned unchanged.
  if (entries_.empty() || !files_) return board_;
  const std::string path = event_lines::events_file_path(entries_.front().path);
  // The feed is reopened when follow() changed the first entry's path or no feed exists yet;
  // otherwise only newly added lines are read.
  if (board_events_.path != path || !board_events_.feed) {
    board_events_.feed.reset();
    board_events_.path = path;
    board_events_.file = files_->open_events_file(path);
    board_events_.feed = std::make_unique<record_index::EventsFeed>(*board_events_.file);
  } else {
    board_events_.feed->read_new();
  }
  // An empty events file leaves board_ as it was.
  if (board_events_.file->size() > 0) board_of(&board_events_.feed->log());
  return board_;
}

std::string Review::recordings() {
  // There is one ReviewedFile per entry, in order; an unreadable entry is listed with no
  // recordings.
  std::vector<ReviewedFile> files;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    ReviewedFile& reviewed = files.emplace_back();
    reviewed.name = entries_[i].name;
    if (const record_index::FollowedFile* file = read_on(entries_[i])) {
      reviewed.recordings = &file->recordings();
      reviewed.events = file->events();
      if (i == 0) board_of(file->events());
    }
    // While the worker reads, the share read so far goes out with whatever recordings were read
    // before.
    if (entries_[i].indexing) reviewed.indexed = entries_[i].indexing->share();
    // Only the first entry carries the ongoing offset, because follow() leaves the followed file
    // as the sole entry.
    if (i == 0) reviewed.ongoing_from = ongoing_from_;
  }
  return recordings_json(files, host_, board_);
}

Answer Review::history(const HistoryQuery& query, bool csv) {
  if (query.file >= entries_.size()) throw BadQuery("there is no file " + std::to_string(query.file));
  Entry& entry = entries_[query.file];
  const record_index::FollowedFile* file = read_on(entry);
  // Answering 503 applies only when nothing earlier can be shown; otherwise the answer uses the
  // older recordings and carries the indexing flag.
  if (entry.indexing && (!file || file->recordings().count() == 0)) return still_indexing(query.file);
  if (!file) throw BadQuery("file " + std::to_string(query.file) + " cannot be read: " + entry.fault);
  const record_index::Recordings& recordings = file->recordings();
  // Without a recording number the last recording is used; a file with no recordings gives 0,
  // which the next check refuses.
  const std::size_t number = query.recording.value_or(recordings.count());
  if (number == 0 || number > recordings.count()) {
    throw BadQuery("there is no recording " + std::to_string(number) + " in file " + std::to_string(query.file));
  }
  const record_index::Recording& recording = recordings[number - 1];
  const double from = query.from.value_or(recording.first_time());
  // Worked case: for a recording that runs from 3 to 10 with only from=12 given, to becomes
  // max(12, 10) = 12, giving an empty span rather than an error.
  const double to = query.to.value_or(std::max(from, recording.last_time()));
  if (to < from) throw BadQuery("to must not be before from");
  const std::size_t first = recording.first_record_from(from);
  // Taking the max keeps the count from going below zero when the first record after `to` comes
  // before `first`.
  const std::size_t records = std::max(first, recording.first_record_after(to)) - first;
  if (csv) {
    Answer answer;
    answer.content_type = "text/csv; charset=utf-8";
    // The download holds the entry's shared file, so it keeps streaming even if follow() forgets
    // the entry.
    answer.pieces = std::make_shared<CsvDownload>(entry.file, record_index::Selection{number, from, to});
    answer.headers.emplace_back("Content-Disposition",
                                "attachment; filename=\"" + csv_file_name(entry.name, number, from, to) + "\"");
    return answer;
  }
  const record_index::RecordingEvents* told = record_index::events_of(file->events(), recording);
  HistoryAnswer history{query.file,
                        number,
                        &recording,
                        told,
                        from,
                        to,
                        records,
                        record_index::summarize_columns(recording, from, to, query.columns),
                        channel_meanings_at(recording, told, first),
                        changes_within(recording, told, first, first + records),
                        entry.indexing != nullptr};
  // The columns are split after they are summarized, using the changes just found, so that no
  // column mixes two meanings.
  split_at_changes(history.columns, recording, history.changes);
  return json_answer(200, history_json(history));
}

Answer Review::answer(std::string_view path, const QueryArguments& arguments) {
  try {
    if (path == "/recordings") {
      refuse_arguments(arguments);
      return json_answer(200, recordings());
    }
    // Every other path goes to history(); only "/history.csv" asks for the CSV answer.
    return history(parse_history_query(arguments, path == "/history"), path == "/history.csv");
  } catch (const BadQuery& bad) {
    // A BadQuery becomes a 400 answer with the error JSON; other exceptions pass to the caller.
    return json_answer(400, error_json(bad.what()));
  }
}

}  // namespace outlets::web
