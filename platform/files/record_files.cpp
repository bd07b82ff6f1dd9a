/*
 * Opens a reader's data files through a FileSource with an IndexCache for their saved indexes, and
 * its events files through a FileWhenPresent.
 */
#include "platform/files/record_files.h"

#include "platform/files/file_when_present.h"
#include "platform/files/index_cache.h"
#include "platform/files/file_source.h"

namespace platform {
namespace {

class DataFileOnDisk : public record_index::HostDataFile {
 public:
  // file_ is declared before cache_, so it is built first and its size and identity are ready
  // here; a file under least_indexed_bytes (16 MiB) gives the cache an empty folder name instead
  // of the default one.
  explicit DataFileOnDisk(const std::string& path)
      : file_(path),
        cache_(file_.size() >= least_indexed_bytes ? default_cache_folder() : std::string(), file_.identity()) {}

  console::DataSource& data() override { return file_; }
  std::optional<std::string> saved_index() override { return cache_.load(); }
  void keep_index(std::string_view index) override { cache_.save(index); }

 private:
  FileSource file_;
  IndexCache cache_;
};

}  // namespace

std::unique_ptr<record_index::HostDataFile> RecordFiles::open_data_file(const std::string& path) {
  return std::make_unique<DataFileOnDisk>(path);
}

std::unique_ptr<console::DataSource> RecordFiles::open_events_file(const std::string& path) {
  return std::make_unique<FileWhenPresent>(path);
}

}  // namespace platform
