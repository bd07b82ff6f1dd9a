#include "record_index/data_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "record_index/blocks.h"
#include "chart/data_record.h"

namespace record_index {

namespace {

// Some thousandths of a second of parsing on two cores: keys and signals are
// seen between steps.
constexpr std::uint64_t step_bytes = std::uint64_t{8} << 20;
// Below this the workers cost more than they save.
constexpr std::size_t least_parallel_bytes = std::size_t{1} << 20;
// A step is parsed in pieces of about this size, taken by whichever worker
// is free: they end even when one processor is busy with something else,
// and the last piece of a step keeps the other waiting only briefly.
constexpr std::size_t piece_bytes = std::size_t{1} << 18;

std::size_t after_last_line_end(std::string_view bytes) {
  const std::size_t found = bytes.rfind('\n');
  return found == std::string_view::npos ? 0 : found + 1;
}

// Whole lines cut into pieces of about piece_bytes, each ending at a line end.
std::vector<std::string_view> pieces_of(std::string_view lines) {
  std::vector<std::string_view> pieces;
  while (!lines.empty()) {
    std::size_t cut = lines.size();
    if (lines.size() > piece_bytes + piece_bytes / 2) {
      const void* found = std::memchr(lines.data() + piece_bytes, '\n', lines.size() - piece_bytes);
      if (found != nullptr) cut = static_cast<std::size_t>(static_cast<const char*>(found) - lines.data()) + 1;
    }
    pieces.push_back(lines.substr(0, cut));
    lines.remove_prefix(cut);
  }
  return pieces;
}

}  // namespace

void DataReader::StepBytes::read(console::DataSource& source, std::uint64_t from, std::uint64_t length) {
  if (length > capacity) {
    memory.reset();
    memory = std::make_unique_for_overwrite<char[]>(length);
    capacity = length;
  }
  offset = from;
  asked = length;
  got = source.copy(from, length, memory.get());
}

bool DataReader::look() {
  if (source_.look() != console::DataSource::Change::started) return false;
  ahead_ = false;
  recordings_.start_over();
  read_to_ = 0;
  examined_to_ = 0;
  ended_ = false;
  skipping_ = false;
  return true;
}

bool DataReader::behind() const { return !ended_ && examined_to_ < source_.size(); }

double DataReader::share_read() const {
  const std::uint64_t size = source_.size();
  return size == 0 || ended_ ? 1.0 : static_cast<double>(read_to_) / static_cast<double>(size);
}

// Returns whether the line ended within the bytes at hand.
bool DataReader::skip_long_line() {
  const std::uint64_t end = std::min(source_.size(), read_to_ + step_bytes);
  const std::string_view bytes = source_.bytes(read_to_, end - read_to_);
  const std::size_t found = bytes.find('\n');
  const std::size_t line_length = found == std::string_view::npos ? bytes.size() : found;
  if (bytes.substr(0, line_length).find(end_of_file_mark) != std::string_view::npos) {
    ended_ = true;
    return false;
  }
  const std::uint64_t skipped = found == std::string_view::npos ? line_length : line_length + 1;
  read_to_ += skipped;
  examined_to_ = std::max(examined_to_, read_to_);
  skipping_ = found == std::string_view::npos;
  return !skipping_;
}

const DataReader::StepBytes& DataReader::step_from_read_to(std::uint64_t end) {
  const bool read_ahead = ahead_ && steps_[1 - current_].offset == read_to_;
  ahead_ = false;
  if (read_ahead) {
    current_ = 1 - current_;
  } else {
    steps_[current_].read(source_, read_to_, end - read_to_);
  }
  return steps_[current_];
}

// Each piece is indexed on its own and their blocks are added in order; the
// next step, when there is one, is read meanwhile into the other buffer.
// Each piece is looked at for an end-of-file mark as it is indexed: when one
// is found, nothing is added, nor kept of the step read ahead, and false is
// returned.
bool DataReader::index_unless_marked(std::string_view lines, std::uint64_t offset, std::optional<Range> next) {
  if (lines.size() < least_parallel_bytes) {
    const IndexedLines indexed = index_lines(lines, offset);
    if (indexed.marked) return false;
    recordings_.add(indexed);
    return true;
  }
  const std::vector<std::string_view> pieces = pieces_of(lines);
  std::vector<IndexedLines> indexed(pieces.size());
  StepBytes& other = steps_[1 - current_];
  const std::size_t reading = next ? 1 : 0;
  workers_.run(pieces.size() + reading, [&](std::size_t task) {
    if (task < reading) {
      other.read(source_, next->offset, next->length);
      return;
    }
    const std::string_view piece = pieces[task - reading];
    indexed[task - reading] = index_lines(piece, offset + static_cast<std::uint64_t>(piece.data() - lines.data()));
  });
  if (std::any_of(indexed.begin(), indexed.end(), [](const IndexedLines& piece) { return piece.marked; })) return false;
  for (const IndexedLines& piece : indexed) recordings_.add(piece);
  ahead_ = next.has_value();
  return true;
}

// The step's whole lines, and a last line cut short by the end of the data
// or too long to be a record; returns whether there was either, or none when
// an end-of-file mark stands among the whole lines, and nothing is taken.
std::optional<bool> DataReader::take_lines(std::string_view bytes) {
  const std::size_t whole = after_last_line_end(bytes);
  const std::size_t rest = bytes.size() - whole;
  // A line end may still come after a CR: room is left for it.
  const bool garbage = rest > 0 && (ended_ || rest > chart::longest_record_line + 1);
  std::optional<Range> next;
  if (const std::uint64_t from = read_to_ + whole; !ended_ && !garbage && from < source_.size()) {
    next = Range{from, std::min(source_.size() - from, step_bytes)};
  }
  if (!index_unless_marked(bytes.substr(0, whole), read_to_, next)) return std::nullopt;
  read_to_ += whole;
  // The line the mark cut short, or one too long to be a record.
  if (garbage) recordings_.count_unreadable_line();
  if (garbage && !ended_) {
    skipping_ = true;
    skip_long_line();
  }
  return whole > 0 || garbage;
}

bool DataReader::read_step() {
  if (!behind()) return false;
  if (skipping_ && !skip_long_line()) return true;
  const StepBytes& step = step_from_read_to(std::min(source_.size(), read_to_ + step_bytes));
  std::string_view bytes = step.bytes();
  examined_to_ = step.offset + step.asked;
  // The mark is looked for in the whole lines as they are indexed, and
  // beyond them here.
  const std::size_t whole = after_last_line_end(bytes);
  if (const std::size_t mark = bytes.find(end_of_file_mark, whole); mark != std::string_view::npos) {
    bytes = bytes.substr(0, mark);
    ended_ = true;
  }
  if (const std::optional<bool> took = take_lines(bytes)) return *took;
  ended_ = true;
  return *take_lines(bytes.substr(0, bytes.find(end_of_file_mark)));
}

void DataReader::resume(const Position& position) {
  ahead_ = false;
  read_to_ = position.read_to;
  examined_to_ = position.examined_to;
  ended_ = position.ended;
  skipping_ = position.skipping;
}

void DataReader::finish() {
  if (!ended_ && !skipping_ && read_to_ < source_.size()) recordings_.count_unreadable_line();
  ended_ = true;
}

void read_whole_file(DataReader& reader, LongWork& work) {
  while (reader.behind()) {
    reader.read_step();
    work.step(reader.share_read());
  }
}

}  // namespace record_index
