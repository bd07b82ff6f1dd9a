#include "outlets/ship/file_shipper.h"

#include <algorithm>
#include <utility>

#include "event_lines/event_line.h"

namespace outlets::ship {
namespace {

// Files are read this many bytes at a time, however long they are.
constexpr std::uint64_t read_span = std::uint64_t{1} << 20;
// A batch reads about the bytes its lines need, a record's line being a
// few dozen bytes, so that a small batch does not read a whole span.
constexpr std::uint64_t bytes_a_line_needs = 64;
constexpr std::uint64_t least_read = 4096;
// While a post is on its way, the next batch is made this many lines at a
// time, the connection given what it takes between them.
constexpr std::size_t sending_slice = 1000;
// The refused lines named in the log; later ones are only counted.
constexpr std::int64_t named_skips = 20;

// Hands take the whole lines of bytes, each with its offset within them,
// until it takes one no more; returns the bytes of the lines taken.
template <typename Take>
std::size_t for_each_line(std::string_view bytes, Take&& take) {
  std::size_t start = 0;
  for (std::size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n', start)) {
    if (!take(bytes.substr(start, end - start), start, end + 1)) return start;
    start = end + 1;
  }
  return start;
}

// Hands take the whole lines of bytes, which end with a LF, from the last,
// each with its offset within them, until it takes one.
template <typename Take>
void for_each_line_from_last(std::string_view bytes, Take&& take) {
  std::size_t end = bytes.size() - 1;
  for (;;) {
    const std::size_t before = end == 0 ? std::string_view::npos : bytes.rfind('\n', end - 1);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    if (take(bytes.substr(start, end - start), start) || start == 0) return;
    end = start - 1;
  }
}

}  // namespace

FileShipper::FileShipper(record_index::HostFiles& files, const std::string& data_path, SeriesTags tags, ShipLog log)
    : path_(data_path),
      checkpoint_path_(checkpoint_path(data_path)),
      tags_(std::move(tags)),
      log_(std::move(log)),
      data_file_(files.open_data_file(data_path)),
      events_file_(files.open_events_file(event_lines::events_file_path(data_path))) {
  data_file_->data().look();
  events_file_->look();
  data_bytes_ = data_file_->data().size();
  take_up_checkpoint();
  read_events();
  count_data_lines();
}

std::string FileShipper::events_first_line() {
  const std::string_view head = events_file_->bytes(0, std::min<std::uint64_t>(events_file_->size(), head_span));
  const std::size_t end = head.find('\n');
  return std::string(end == std::string_view::npos ? std::string_view{} : head.substr(0, end));
}

void FileShipper::take_up_checkpoint() {
  const std::optional<Checkpoint> kept = load_checkpoint(checkpoint_path_);
  if (!kept) return;
  console::DataSource& data = data_file_->data();
  const bool same_file = kept->data_offset <= data.size() && kept->events_offset <= events_file_->size() &&
                         identity_at(data, kept->data_offset, events_first_line()) == kept->identity;
  if (!same_file) {
    log_(path_ + " is not the file its checkpoint names (cut short or replaced): shipping it from its start");
    return;
  }
  position_ = *kept;
  if (position_.data_offset > 0) position_line_.reset();
  kept_ = *kept;
  counted_to_ = position_.data_offset;
}

void FileShipper::start_over(const std::string& why) {
  log_(path_ + " " + why + ": shipping it from its start");
  position_ = {};
  position_line_ = 0;
  untimed_run_.reset();
  events_ = {};
  events_read_to_ = 0;
  unsent_events_.clear();
  prepared_.reset();
  counted_to_ = 0;
  lines_seen_ = 0;
  lines_acknowledged_ = 0;
  newest_ms_ = 0;
  newest_elapsed_.reset();
  behind_from_ms_.reset();
}

void FileShipper::look() {
  console::DataSource& data = data_file_->data();
  // The data file first: every record it holds by then has its recording's
  // start in the events file read after it.
  if (data.look() == console::DataSource::Change::started) start_over("was cut short or replaced");
  data_bytes_ = data.size();
  if (events_file_->look() == console::DataSource::Change::started && events_read_to_ > 0) {
    events_ = {};
    events_read_to_ = 0;
    unsent_events_.clear();
    prepared_.reset();
    position_.events_offset = 0;
  }
  read_events();
  count_data_lines();
}

bool FileShipper::behind() const { return !unsent_events_.empty() || position_.data_offset < shippable_to(); }

// Records from the last recording's end wait for a start line that may yet
// come, and so do those of the recording this file was named for until its
// own start line is read.
std::optional<std::uint64_t> FileShipper::start_awaited_from() const {
  if (settled_) return std::nullopt;
  std::optional<std::uint64_t> from = events_.start_awaited_from();
  if (expected_start_ && !events_.starts_from(*expected_start_)) {
    from = std::min(from.value_or(*expected_start_), *expected_start_);
  }
  return from;
}

// The recording that times the record at the data offset: none where no
// start covers it, nor where a start before the recording this file was
// named for would (that recording's start line has not been read).
const RecordingTold* FileShipper::recording_of(std::uint64_t data_offset) const {
  const RecordingTold* recording = events_.recording_at(data_offset);
  const bool before_own_start = expected_start_ && data_offset >= *expected_start_ && recording != nullptr &&
                                recording->data_offset < *expected_start_;
  return before_own_start ? nullptr : recording;
}

std::uint64_t FileShipper::shippable_to() const {
  return std::min(counted_to_, start_awaited_from().value_or(counted_to_));
}

// The data file's lines before the offset, counted from the start of the
// recording that holds it, whose line the events file gives.
std::int64_t FileShipper::line_at(std::uint64_t data_offset) {
  const RecordingTold* recording = events_.recording_at(data_offset);
  std::uint64_t from = recording == nullptr ? 0 : recording->data_offset;
  std::int64_t line = recording == nullptr ? 0 : recording->first_line;
  while (from < data_offset) {
    const std::string_view bytes = data_file_->data().bytes(from, std::min(read_span, data_offset - from));
    if (bytes.empty()) break;
    line += std::count(bytes.begin(), bytes.end(), '\n');
    from += bytes.size();
  }
  return line;
}

void FileShipper::read_events() {
  while (events_read_to_ < events_file_->size()) {
    const std::string_view text =
        events_file_->bytes(events_read_to_, std::min(read_span, events_file_->size() - events_read_to_));
    const std::size_t taken = events_.take(text, events_read_to_, position_.events_offset, tags_, unsent_events_);
    if (taken == 0) return;  // a line not yet whole
    events_read_to_ += taken;
  }
}

// The first record with a wall-clock time among whole lines that begin at
// offset in the file, if the lag has no start yet. Only lines that a start
// covers are read as records: a long run that none covers costs no more
// than finding its line ends.
void FileShipper::note_first_timed_record(std::string_view lines, std::uint64_t offset) {
  if (behind_from_ms_) return;
  for_each_line(lines, [&](std::string_view line, std::size_t start, std::size_t) {
    const RecordingTold* recording = recording_of(offset + start);
    const std::optional<RecordFields> record = recording != nullptr ? record_fields(line) : std::nullopt;
    if (record) behind_from_ms_ = timestamp_ms(recording->start_ms, record->elapsed);
    return !record;
  });
}

void FileShipper::note_newest_record(std::string_view lines, std::uint64_t offset) {
  for_each_line_from_last(lines, [&](std::string_view line, std::size_t start) {
    const std::optional<RecordFields> record = record_fields(line);
    if (!record) return false;
    newest_elapsed_ = record->elapsed;
    if (const RecordingTold* recording = recording_of(offset + start)) {
      newest_ms_ = timestamp_ms(recording->start_ms, record->elapsed);
    }
    return true;
  });
}

// Counts the lines, and reads only the records that bound them.
void FileShipper::count_data_lines() {
  console::DataSource& data = data_file_->data();
  while (counted_to_ < data_bytes_) {
    const std::uint64_t offset = counted_to_;
    const std::string_view bytes = data.bytes(offset, std::min(read_span, data_bytes_ - offset));
    const std::size_t whole = bytes.rfind('\n') + 1;
    if (whole == 0) return;  // a record not yet whole
    const std::string_view lines = bytes.substr(0, whole);
    lines_seen_ += std::count(lines.begin(), lines.end(), '\n');
    note_first_timed_record(lines, offset);
    note_newest_record(lines, offset);
    counted_to_ += whole;
  }
}

double FileShipper::seconds_behind() const {
  if (lag_records() == 0 || !behind_from_ms_) return 0.0;
  return std::max<double>(0.0, static_cast<double>(newest_ms_ - *behind_from_ms_) / 1000.0);
}

// The batch from the position: the one made while the last post was on its
// way when it starts there, topped up with what came since; else a new one.
FileShipper::Batch FileShipper::next_batch(std::size_t max_lines) {
  std::optional<Batch> prepared;
  prepared.swap(prepared_);
  if (prepared && prepared->data_begin == position_.data_offset && prepared->events_begin == position_.events_offset) {
    add_data_pieces(*prepared, max_lines);
    return std::move(*prepared);
  }
  return batch_from(position_.data_offset, position_line_, position_.events_offset, max_lines);
}

FileShipper::Batch FileShipper::batch_from(std::uint64_t data_offset, std::optional<std::int64_t> data_line,
                                           std::uint64_t events_offset, std::size_t max_lines) {
  Batch batch;
  batch.data_begin = batch.data_end = data_offset;
  batch.end_line = data_line;
  batch.events_begin = batch.events_end = events_offset;
  for (const EventStoreLine& line : unsent_events_) {
    if (line.end <= events_offset) continue;
    if (batch.lines >= max_lines) break;
    Piece piece;
    piece.text_begin = batch.text.size();
    batch.text += line.text;
    piece.text_end = batch.text.size();
    piece.lines = 1;
    piece.data_end = data_offset;
    piece.events_end = batch.events_end = line.end;
    piece.line_end = batch.end_line;
    batch.pieces.push_back(piece);
    ++batch.lines;
  }
  add_data_pieces(batch, max_lines);
  return batch;
}

// A data file line as a piece of the batch: a record timed by the
// recording that covers it, a record no start covers (passed over), or a
// line that is no record.
FileShipper::Piece FileShipper::data_piece(Batch& batch, const RecordFields* record, std::uint64_t offset,
                                           std::optional<std::int64_t> line) {
  Piece piece;
  piece.text_begin = batch.text.size();
  piece.events_end = batch.events_end;
  piece.file_lines = 1;
  if (record != nullptr) {
    piece.record = true;
    if (const RecordingTold* recording = recording_of(offset)) {
      const RecordsMeaning& meaning = recording->meaning_at(line);
      piece.ms = timestamp_ms(recording->start_ms, record->elapsed);
      piece.lines = meaning.record_lines.append(batch.text, *record, meaning.channels, piece.ms);
    } else {
      piece.untimed = true;
    }
  }
  return piece;
}

// Adds the data file's lines from the batch's end, up to the first line
// that waits for its recording's start line (a line begun before it, such as
// a record cut short by a crash, is not held). A recording whose records
// changed meaning needs each record's line: where it is not known, it is
// counted once.
void FileShipper::add_data_pieces(Batch& batch, std::size_t max_lines) {
  console::DataSource& data = data_file_->data();
  const std::uint64_t awaited = start_awaited_from().value_or(counted_to_);
  std::uint64_t least = least_read;
  // Lines that send nothing (records passed over, lines that are no record)
  // count too, so that a long run of them makes batches of a bounded size.
  const auto full = [&batch, max_lines] { return std::max(batch.lines, batch.pieces.size()) >= max_lines; };
  while (!full() && batch.data_end < std::min(counted_to_, awaited)) {
    const std::uint64_t offset = batch.data_end;
    const std::uint64_t available = std::min(read_span, counted_to_ - offset);
    const std::uint64_t room = max_lines - std::max(batch.lines, batch.pieces.size());
    const std::uint64_t wanted = std::min(available, std::max(least, room * bytes_a_line_needs));
    const std::string_view bytes = data.bytes(offset, wanted);
    std::optional<std::int64_t> line = batch.end_line;
    bool line_wanted = false;
    const std::size_t taken = for_each_line(bytes, [&](std::string_view, std::size_t start, std::size_t stop) {
      if (offset + start >= awaited || full()) return false;
      const std::optional<RecordFields> record = reading_.read(bytes, start, stop);
      if (record && batch.lines + static_cast<std::size_t>(record->readings) > max_lines) return false;
      if (record && !line) {
        const RecordingTold* recording = recording_of(offset + start);
        if (recording != nullptr && recording->data_offset == offset + start) line = recording->first_line;
        line_wanted = recording != nullptr && !line && recording->meaning_changes();
        if (line_wanted) return false;
      }
      Piece piece = data_piece(batch, record ? &*record : nullptr, offset + start, line);
      if (line) ++*line;
      piece.data_end = offset + stop;
      piece.line_end = line;
      piece.text_end = batch.text.size();
      batch.pieces.push_back(piece);
      batch.lines += static_cast<std::size_t>(piece.lines);
      return true;
    });
    batch.data_end = offset + taken;
    batch.end_line = line;
    if (line_wanted) {
      batch.end_line = line_at(batch.data_end);
      continue;
    }
    if (taken == 0 && wanted == available) return;
    // A line longer than was read is read again whole.
    if (taken == 0) least = available;
  }
}

// The batch after this one is made while the store takes this one.
void FileShipper::prepare_following(const Batch& batch, std::size_t max_lines, StoreClient& store) {
  prepared_ = batch_from(batch.data_end, batch.end_line, batch.events_end, std::min(max_lines, sending_slice));
  for (std::size_t lines = prepared_->lines; lines < max_lines; lines = prepared_->lines) {
    store.send_some();
    add_data_pieces(*prepared_, std::min(max_lines, lines + sending_slice));
    if (prepared_->lines == lines) break;
  }
}

StoreAnswer FileShipper::post_next(StoreClient& store, std::size_t max_lines) {
  const Batch batch = next_batch(max_lines);
  if (batch.pieces.empty()) return {StoreAnswer::Kind::acknowledged, 0, {}};
  if (batch.text.empty()) return settle(store, batch, 0, batch.pieces.size(), {StoreAnswer::Kind::acknowledged, 0, {}});
  store.begin_post(batch.text);
  prepare_following(batch, max_lines, store);
  return settle(store, batch, 0, batch.pieces.size(), store.finish_post());
}

StoreAnswer FileShipper::post_pieces(StoreClient& store, const Batch& batch, std::size_t begin, std::size_t end) {
  const std::size_t text_begin = batch.pieces[begin].text_begin;
  const std::string_view text =
      std::string_view(batch.text).substr(text_begin, batch.pieces[end - 1].text_end - text_begin);
  if (text.empty()) return settle(store, batch, begin, end, {StoreAnswer::Kind::acknowledged, 0, {}});
  return settle(store, batch, begin, end, store.post(text));
}

// What the store answered to the pieces [begin, end) of the batch. A batch
// the store refuses as bad is halved until the line it refuses is found: the
// lines around it are the store's, that one is passed over.
StoreAnswer FileShipper::settle(StoreClient& store, const Batch& batch, std::size_t begin, std::size_t end,
                                StoreAnswer answer) {
  if (answer.kind == StoreAnswer::Kind::acknowledged) {
    acknowledge(batch, begin, end);
    return answer;
  }
  if (answer.kind != StoreAnswer::Kind::bad_lines) return answer;
  if (end - begin == 1) {
    skip_line(batch, batch.pieces[begin], answer);
    acknowledge(batch, begin, end);
    return {StoreAnswer::Kind::acknowledged, 0, {}};
  }
  const std::size_t middle = begin + (end - begin) / 2;
  answer = post_pieces(store, batch, begin, middle);
  if (answer.kind != StoreAnswer::Kind::acknowledged) return answer;
  return post_pieces(store, batch, middle, end);
}

void FileShipper::acknowledge(const Batch& batch, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const Piece& piece = batch.pieces[i];
    lines_acknowledged_ += piece.file_lines;
    if (piece.untimed) pass_over_untimed(position_.data_offset, piece);
    if (piece.lines > 0 && piece.record) {
      ++records_shipped_;
      behind_from_ms_ = piece.ms;
    }
    if (piece.record && !piece.untimed) tell_untimed_run();
    position_.data_offset = piece.data_end;
    position_line_ = piece.line_end;
  }
  position_.events_offset = batch.pieces[end - 1].events_end;
  if (position_.data_offset >= counted_to_ || recording_of(position_.data_offset) != nullptr) {
    tell_untimed_run();
  }
  std::erase_if(unsent_events_, [this](const EventStoreLine& line) { return line.end <= position_.events_offset; });
}

// A record that no start covers: counted with the lines passed over, and
// told with the others around it.
void FileShipper::pass_over_untimed(std::uint64_t from, const Piece& piece) {
  ++skipped_lines_;
  if (!untimed_run_) untimed_run_ = UntimedRun{from, from, 0};
  untimed_run_->to = piece.data_end;
  ++untimed_run_->records;
}

void FileShipper::tell_untimed_run() {
  if (!untimed_run_) return;
  const UntimedRun run = *std::exchange(untimed_run_, std::nullopt);
  log_(path_ + ": " + std::to_string(run.records) + (run.records == 1 ? " record" : " records") + " at bytes " +
       std::to_string(run.from) + " to " + std::to_string(run.to) +
       " have no recording start in its events file: no wall-clock time, passed over, not shipped");
}

void FileShipper::skip_line(const Batch& batch, const Piece& piece, const StoreAnswer& answer) {
  ++skipped_lines_;
  if (skipped_lines_ > named_skips) return;
  std::string line = batch.text.substr(piece.text_begin, piece.text_end - piece.text_begin);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  std::string words = answer.message;
  std::replace(words.begin(), words.end(), '\n', ' ');
  log_("the store refused a line of " + path_ + " (HTTP 400: " + words + "); passed over: " + line +
       (skipped_lines_ == named_skips ? " (later refused lines are only counted)" : ""));
}

void FileShipper::keep_position(bool now) {
  // Records passed over so far are told before shipping pauses or ends.
  if (now) tell_untimed_run();
  if (position_.data_offset == kept_.data_offset && position_.events_offset == kept_.events_offset &&
      kept_at_ != std::chrono::steady_clock::time_point{}) {
    return;
  }
  const auto time = std::chrono::steady_clock::now();
  if (!now && time - kept_at_ < std::chrono::seconds(1)) return;
  position_.identity = identity_at(data_file_->data(), position_.data_offset, events_first_line());
  keep_checkpoint(checkpoint_path_, position_);
  kept_ = position_;
  kept_at_ = time;
}

}  // namespace outlets::ship
