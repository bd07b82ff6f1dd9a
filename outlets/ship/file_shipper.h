#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outlets/ship/checkpoint.h"
#include "outlets/ship/events_reading.h"
#include "outlets/ship/line_protocol.h"
#include "outlets/ship/record_reading.h"
#include "outlets/ship/store_client.h"
#include "record_index/host_files.h"

namespace outlets::ship {

// Tells, one line at a time, what an administrator must know.
using ShipLog = std::function<void(const std::string&)>;

// One data file shipped to the store from its checkpoint: the data file is
// the queue, and the checkpoint moves, durably, only past what the store
// acknowledged. A file cut short or replaced is shipped again from its start.
class FileShipper {
 public:
  // Throws std::runtime_error when the data file cannot be opened.
  FileShipper(record_index::HostFiles& files, const std::string& data_path, SeriesTags tags, ShipLog log);

  // Looks at the data file and its events file again.
  void look();
  // A recording that writes to the file started where the file then ended:
  // its records wait for its start line, which its recorder may write late.
  void expect_start(std::uint64_t data_offset) { expected_start_ = data_offset; }
  // The file is written no more: records that no start covers never will
  // be, and are passed over.
  void settle() { settled_ = true; }
  // Whether the last look found records or events that can go to the store
  // and that it has not acknowledged; records that wait for their
  // recording's start line do not count.
  bool behind() const;
  // Posts the next batch of at most max_lines lines from the position;
  // what the store acknowledges moves the position. Lines the store refuses
  // as bad (400) are found, logged, counted and passed over, so that the
  // queue goes on. Returns the answer that stopped it, or acknowledged.
  StoreAnswer post_next(StoreClient& store, std::size_t max_lines);
  // Makes the position durable: at once when asked (and the records passed
  // over since the last time told), else when a second has passed since the
  // last time.
  void keep_position(bool now);

  const Checkpoint& position() const { return position_; }
  std::uint64_t file_bytes() const { return data_bytes_; }
  // Records (data file lines) written beyond the position.
  std::int64_t lag_records() const { return lines_seen_ - lines_acknowledged_; }
  double seconds_behind() const;
  // How far the last look counted: its whole lines, their bytes, and the
  // elapsed time of the newest record among them.
  std::uint64_t counted_bytes() const { return counted_to_; }
  std::int64_t lines_counted() const { return lines_seen_; }
  std::optional<double> newest_elapsed() const { return newest_elapsed_; }
  std::int64_t records_shipped() const { return records_shipped_; }
  // Lines the store refused and records no start times, passed over.
  std::int64_t skipped_lines() const { return skipped_lines_; }
  const std::string& path() const { return path_; }

 private:
  // A run of the batch acknowledged as one: a record's lines, an event's
  // line, or data lines that are not records; the position after it.
  struct Piece {
    std::size_t text_begin = 0;
    std::size_t text_end = 0;
    int lines = 0;
    std::uint64_t data_end = 0;
    std::uint64_t events_end = 0;
    std::int64_t file_lines = 0;  // data file lines it passes
    bool record = false;
    bool untimed = false;         // a record no start covers, passed over
    std::int64_t ms = 0;          // a record's time
    std::optional<std::int64_t> line_end;  // the data file's lines before data_end, where known
  };
  struct Batch {
    std::string text;
    std::vector<Piece> pieces;
    std::size_t lines = 0;
    // The position it starts from, and the one after its last piece.
    std::uint64_t data_begin = 0;
    std::uint64_t events_begin = 0;
    std::uint64_t data_end = 0;
    std::uint64_t events_end = 0;
    std::optional<std::int64_t> end_line;  // the data file's lines before data_end, where known
  };
  // Records passed over one after the other for want of a start: the
  // bytes they take and how many.
  struct UntimedRun {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::int64_t records = 0;
  };

  void take_up_checkpoint();
  void start_over(const std::string& why);
  void read_events();
  void count_data_lines();
  Batch next_batch(std::size_t max_lines);
  Batch batch_from(std::uint64_t data_offset, std::optional<std::int64_t> data_line, std::uint64_t events_offset,
                   std::size_t max_lines);
  std::optional<std::uint64_t> start_awaited_from() const;
  std::uint64_t shippable_to() const;
  const RecordingTold* recording_of(std::uint64_t data_offset) const;
  std::int64_t line_at(std::uint64_t data_offset);
  Piece data_piece(Batch& batch, const RecordFields* record, std::uint64_t offset,
                   std::optional<std::int64_t> line);
  void add_data_pieces(Batch& batch, std::size_t max_lines);
  void prepare_following(const Batch& batch, std::size_t max_lines, StoreClient& store);
  StoreAnswer post_pieces(StoreClient& store, const Batch& batch, std::size_t begin, std::size_t end);
  StoreAnswer settle(StoreClient& store, const Batch& batch, std::size_t begin, std::size_t end, StoreAnswer answer);
  void acknowledge(const Batch& batch, std::size_t begin, std::size_t end);
  void skip_line(const Batch& batch, const Piece& piece, const StoreAnswer& answer);
  void pass_over_untimed(std::uint64_t from, const Piece& piece);
  void tell_untimed_run();
  std::string events_first_line();
  void note_first_timed_record(std::string_view lines, std::uint64_t offset);
  void note_newest_record(std::string_view lines, std::uint64_t offset);

  std::string path_;
  std::string checkpoint_path_;
  SeriesTags tags_;
  RecordReading reading_;
  ShipLog log_;
  std::unique_ptr<record_index::HostDataFile> data_file_;
  std::unique_ptr<console::DataSource> events_file_;
  Checkpoint position_;
  std::optional<std::int64_t> position_line_ = 0;  // the data file's lines before the position, where known
  Checkpoint kept_;
  std::chrono::steady_clock::time_point kept_at_{};
  std::uint64_t data_bytes_ = 0;
  EventsReading events_;
  std::uint64_t events_read_to_ = 0;
  std::vector<EventStoreLine> unsent_events_;
  std::optional<Batch> prepared_;  // the batch after the one last posted
  std::uint64_t counted_to_ = 0;
  std::int64_t lines_seen_ = 0;
  std::int64_t lines_acknowledged_ = 0;
  std::int64_t newest_ms_ = 0;
  std::optional<double> newest_elapsed_;
  std::optional<std::int64_t> behind_from_ms_;  // the last record acknowledged, or the first not
  std::int64_t records_shipped_ = 0;
  std::int64_t skipped_lines_ = 0;
  std::optional<UntimedRun> untimed_run_;
  std::optional<std::uint64_t> expected_start_;
  bool settled_ = false;
};

}  // namespace outlets::ship
