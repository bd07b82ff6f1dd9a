#include "chartview/data_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace chartview {

namespace {
constexpr std::size_t block_bytes = std::size_t{4} << 20;
}

DataFile::DataFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")), block_(block_bytes) {
  if (!file_) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (!error) size_at_open_ = static_cast<std::size_t>(size);
}

bool DataFile::read_new(DataReader& reader) {
  bool any = false;
  for (;;) {
    const std::size_t got = std::fread(block_.data(), 1, block_.size(), file_.get());
    if (got == 0) break;
    reader.take(std::string_view(block_.data(), got));
    any = true;
    // A short block reached the present end; a writer that keeps appending
    // is read on the next call.
    if (got < block_.size()) break;
  }
  if (std::ferror(file_.get())) {
    throw std::runtime_error(std::string("cannot read the data file: ") + std::strerror(errno));
  }
  // At the end for now; a later read sees what has been appended since.
  std::clearerr(file_.get());
  return any;
}

void read_data_file(const std::string& path, Recordings& recordings) {
  DataFile file(path);
  DataReader reader(recordings);
  reader.expect_bytes(file.size_at_open());
  file.read_new(reader);
  reader.finish();
}

}  // namespace chartview
