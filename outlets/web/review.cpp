#include "outlets/web/review.h"

#include <algorithm>

#include "json/json_text.h"
#include "outlets/web/review_json.h"
#include "record_index/columns.h"
#include "outlets/web/csv_download.h"

namespace outlets::web {
namespace {

Answer json_answer(unsigned status, std::string body) {
  Answer answer;
  answer.status = status;
  answer.content_type = "application/json";
  answer.body = std::move(body) + "\n";
  return answer;
}

// "NAME-recN-FROM-TO.csv", in characters safe in a header and a file name.
std::string csv_file_name(const std::string& name, std::size_t number, double from, double to) {
  std::string stem = name.substr(name.find_last_of('/') + 1);
  if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  for (char& c : stem) {
    const bool safe =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!safe) c = '_';
  }
  if (stem.empty()) stem = "recording";
  return stem + "-rec" + std::to_string(number) + "-" + json::shortest_decimal(from) + "-" +
         json::shortest_decimal(to) + ".csv";
}

}  // namespace

Review::Review(record_index::HostFiles* files, std::vector<std::string> paths, std::string host)
    : files_(files), host_(std::move(host)) {
  for (std::string& path : paths) entries_.push_back({path, path, nullptr, {}});
}

void Review::follow(const std::string& path, const std::string& name, std::uint64_t start_offset) {
  ongoing_from_ = start_offset;
  if (entries_.size() == 1 && entries_.front().path == path) return;
  entries_.clear();
  entries_.push_back({name, path, nullptr, {}});
}

record_index::FollowedFile* Review::read_on(Entry& entry) {
  if (!files_) return nullptr;
  try {
    if (!entry.file) entry.file = std::make_shared<record_index::FollowedFile>(*files_, entry.path);
    entry.file->catch_up();
    entry.fault.clear();
  } catch (const std::exception& error) {
    entry.file.reset();
    entry.fault = error.what();
  }
  return entry.file.get();
}

const std::string& Review::board_of(const record_index::FollowedFile& file) {
  if (const record_index::EventsLog* events = file.events()) {
    for (auto told = events->recordings.rbegin(); told != events->recordings.rend(); ++told) {
      if (!told->board.empty()) {
        board_ = board_text(*told);
        break;
      }
    }
  }
  return board_;
}

std::string Review::board() {
  if (!entries_.empty()) {
    Entry& entry = entries_.front();
    try {
      if (files_ && !entry.file) entry.file = std::make_shared<record_index::FollowedFile>(*files_, entry.path);
    } catch (const std::exception& error) {
      entry.fault = error.what();
    }
    if (entry.file) {
      entry.file->catch_up_events();
      board_of(*entry.file);
    }
  }
  return board_;
}

std::string Review::recordings() {
  std::vector<ReviewedFile> files;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    ReviewedFile& reviewed = files.emplace_back();
    reviewed.name = entries_[i].name;
    if (const record_index::FollowedFile* file = read_on(entries_[i])) {
      reviewed.recordings = &file->recordings();
      reviewed.events = file->events();
      if (i == 0) board_of(*file);
    }
    if (i == 0) reviewed.ongoing_from = ongoing_from_;
  }
  return recordings_json(files, host_, board_);
}

Answer Review::history(const HistoryQuery& query, bool csv) {
  if (query.file >= entries_.size()) throw BadQuery("there is no file " + std::to_string(query.file));
  Entry& entry = entries_[query.file];
  const record_index::FollowedFile* file = read_on(entry);
  if (!file) throw BadQuery("file " + std::to_string(query.file) + " cannot be read: " + entry.fault);
  const record_index::Recordings& recordings = file->recordings();
  const std::size_t number = query.recording.value_or(recordings.count());
  if (number == 0 || number > recordings.count()) {
    throw BadQuery("there is no recording " + std::to_string(number) + " in file " + std::to_string(query.file));
  }
  const record_index::Recording& recording = recordings[number - 1];
  const double from = query.from.value_or(recording.first_time());
  const double to = query.to.value_or(std::max(from, recording.last_time()));
  if (to < from) throw BadQuery("to must not be before from");
  const std::size_t first = recording.first_record_from(from);
  const std::size_t records = std::max(first, recording.first_record_after(to)) - first;
  if (csv) {
    Answer answer;
    answer.content_type = "text/csv; charset=utf-8";
    answer.pieces = std::make_shared<CsvDownload>(entry.file, record_index::Selection{number, from, to});
    answer.headers.emplace_back("Content-Disposition",
                                "attachment; filename=\"" + csv_file_name(entry.name, number, from, to) + "\"");
    return answer;
  }
  HistoryAnswer history{query.file, number, &recording, record_index::events_of(file->events(), recording),
                        from, to, records, record_index::summarize_columns(recording, from, to, query.columns)};
  return json_answer(200, history_json(history));
}

Answer Review::answer(std::string_view path, const QueryArguments& arguments) {
  try {
    if (path == "/recordings") {
      refuse_arguments(arguments);
      return json_answer(200, recordings());
    }
    return history(parse_history_query(arguments, path == "/history"), path == "/history.csv");
  } catch (const BadQuery& bad) {
    return json_answer(400, error_json(bad.what()));
  }
}

}  // namespace outlets::web
