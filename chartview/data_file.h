#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chartview/data_reader.h"
#include "chartview/record_feed.h"

namespace chartview {

// A data file read in large blocks: first as far as it goes, then, while a
// recording is still appending to it, whatever has come since.
class DataFile {
 public:
  // Fails with std::runtime_error when the file cannot be opened.
  explicit DataFile(const std::string& path);

  // The size of the file when it was opened.
  std::size_t size_at_open() const { return size_at_open_; }
  // Hands everything up to the present end of the file to the reader;
  // returns whether there was anything new.
  bool read_new(DataReader& reader);

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::vector<char> block_;
  std::size_t size_at_open_ = 0;
};

// A data file that a recording is still appending to: each look reads what
// has come since the last.
class FollowedFile : public RecordFeed {
 public:
  FollowedFile(DataFile& file, DataReader& reader) : file_(file), reader_(reader) {}
  bool read_new() override { return file_.read_new(reader_); }

 private:
  DataFile& file_;
  DataReader& reader_;
};

// The whole of a data file, read once.
void read_data_file(const std::string& path, Recordings& recordings);

}  // namespace chartview
