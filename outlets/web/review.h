#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outlets/web/history_query.h"
#include "outlets/web/indexing_worker.h"
#include "outlets/web/request_router.h"
#include "record_index/events_feed.h"
#include "record_index/followed_file.h"
#include "record_index/host_files.h"

namespace outlets::web {

// The review of recordings: /recordings, /history and /history.csv, read
// from the data files themselves. Each file is read on, as far as its whole
// lines go, when a request comes: an answer holds the records the file held
// at that moment. What would take the server's thread more than a moment
// (a file opened or read anew whole, or grown by much) is read on a worker
// meanwhile: the answers hold what was read before and say that the file is
// being indexed, until a request finds the worker done. A span's CSV is made
// as its client reads it, of any length.
class Review {
 public:
  // files: none, when nothing is reviewed. paths: the files to review from
  // the start (the viewer's); the recorder's come with its recordings.
  Review(record_index::HostFiles* files, std::vector<std::string> paths, std::string host);

  // A recording started that writes to this data file (by its path, and
  // its name as the user gave it) from this offset: it is the file reviewed
  // from now on, and its last recording is ongoing until stopped().
  void follow(const std::string& path, const std::string& name, std::uint64_t start_offset);
  void stopped() { ongoing_from_.reset(); }

  // The answer to one of the review's paths.
  Answer answer(std::string_view path, const QueryArguments& arguments);
  // The board of the last recording the events file of the first file
  // tells of, read on first; empty when none tells.
  std::string board();
  const std::string& host() const { return host_; }

 private:
  struct Entry {
    std::string name;
    std::string path;
    // Shared with the downloads of its records while they last; read on
    // the server's thread only.
    std::shared_ptr<record_index::FollowedFile> file;
    std::string fault;  // why it cannot be read, while it cannot
    // The file read on the worker, while it is.
    std::shared_ptr<FileIndexing> indexing;
  };
  // The events file that tells the board.
  struct BoardEvents {
    std::string path;
    std::unique_ptr<console::DataSource> file;
    std::unique_ptr<record_index::EventsFeed> feed;
  };

  record_index::FollowedFile* read_on(Entry& entry);
  void read_on_here(Entry& entry);
  void take_indexed(Entry& entry);
  std::string recordings();
  Answer history(const HistoryQuery& query, bool csv);
  const std::string& board_of(const record_index::EventsLog* events);
  void forget_entries();

  record_index::HostFiles* files_;
  std::vector<Entry> entries_;
  BoardEvents board_events_;
  std::unique_ptr<IndexingWorker> worker_;
  std::optional<std::uint64_t> ongoing_from_;
  std::string host_;
  std::string board_;
};

// "NAME-recN-FROM-TO.csv" for a span's CSV, in characters safe in a header
// and a file name.
std::string csv_file_name(const std::string& name, std::size_t number, double from, double to);

}  // namespace outlets::web
