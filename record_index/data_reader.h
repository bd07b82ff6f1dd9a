#pragma once

#include <cstdint>

#include "console/data_source.h"
#include "record_index/long_work.h"
#include "record_index/recordings.h"

namespace record_index {

// Reads a data file's lines into recordings a step at a time, each step
// parsed on two threads: the file may be far larger than memory, and a step
// is short enough for keys and signals to be seen between steps. A line is
// read once its line end (LF, or CR LF) has come; lines that are not records
// are counted. An end-of-file mark (code 26) ends the data: nothing after it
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
  bool skip_long_line();
  void index(std::string_view lines, std::uint64_t offset);

  console::DataSource& source_;
  Recordings& recordings_;
  std::uint64_t read_to_ = 0;  // the start of the first line not yet read
  std::uint64_t examined_to_ = 0;  // the end of the bytes the last step saw
  bool ended_ = false;         // by the mark, or by finish
  bool skipping_ = false;      // in a line too long to be a record
};

// Reads the whole file as it stands, telling the work how far it has got
// after each step; the reader is left to be finished.
void read_whole_file(DataReader& reader, LongWork& work);

}  // namespace record_index
