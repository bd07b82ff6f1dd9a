#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "console/data_source.h"
#include "record_index/long_work.h"
#include "record_index/recordings.h"
#include "record_index/workers.h"

namespace record_index {

// Reads a data file's lines into recordings a step at a time, each step
// parsed in pieces on every processor while the next step is read: the file
// may be far larger than memory, and a step is short enough for keys and
// signals to be seen between steps. A line is read once its line end (LF,
// or CR LF) has come; lines that are not records are counted. An end-of-file mark (code 26) ends the data: nothing after it
// is read. A line far longer than any record is garbage, skipped as it comes.
class DataReader {
 public:
  DataReader(console::DataSource& source, Recordings& recordings) : source_(source), recordings_(recordings) {}

  // Looks at the file again; a file that was replaced or cut short is read
  // again from its start. Returns whether it was.
  bool look();
  // Reads one step further; returns whether it read anything.
  bool read_step();
  // Whether there are bytes that no step has looked at yet.
  bool behind() const;
  // How many bytes no step has looked at yet.
  std::uint64_t unread_bytes() const { return behind() ? source_.size() - examined_to_ : 0; }
  // The share of the file's bytes read so far, 0 to 1.
  double share_read() const;
  // No more bytes will come: a last line without its line end was cut short
  // (a recording that was killed in the middle of a record) and is counted
  // as unreadable.
  void finish();

  // Where the reading stands, for a saved index to take it up again.
  struct Position {
    std::uint64_t read_to = 0;
    std::uint64_t examined_to = 0;
    bool ended = false;
    bool skipping = false;
  };
  Position position() const { return {read_to_, examined_to_, ended_, skipping_}; }
  void resume(const Position& position);

 private:
  // A step's bytes as the reader keeps them, read from offset.
  struct StepBytes {
    std::unique_ptr<char[]> memory;
    std::size_t capacity = 0;
    std::uint64_t offset = 0;
    std::uint64_t asked = 0;
    std::size_t got = 0;
    void read(console::DataSource& source, std::uint64_t from, std::uint64_t length);
    std::string_view bytes() const { return {memory.get(), got}; }
  };
  struct Range {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };

  bool skip_long_line();
  // The step of bytes from read_to_, up to `end`: the one read ahead when it
  // starts there.
  const StepBytes& step_from_read_to(std::uint64_t end);
  bool index_unless_marked(std::string_view lines, std::uint64_t offset, std::optional<Range> next);
  std::optional<bool> take_lines(std::string_view bytes);

  console::DataSource& source_;
  Recordings& recordings_;
  StepBytes steps_[2];
  int current_ = 0;
  bool ahead_ = false;  // the other step holds the bytes after the current's
  Workers workers_;
  std::uint64_t read_to_ = 0;  // the start of the first line not yet read
  std::uint64_t examined_to_ = 0;  // the end of the bytes the last step saw
  bool ended_ = false;         // by the mark, or by finish
  bool skipping_ = false;      // in a line too long to be a record
};

// Reads the whole file as it stands, telling the work how far it has got
// after each step; the reader is left to be finished.
void read_whole_file(DataReader& reader, LongWork& work);

}  // namespace record_index
