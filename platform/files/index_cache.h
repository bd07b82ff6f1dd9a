#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Saved indexes of data files, kept so that a large file opens at once the
// next time: one file per data file in the cache folder, named by the data
// file's identity (its device and inode) and stamped with its modification
// time. The cache is only a help: one that cannot be read is not used, and
// one that cannot be written is left alone, without a word.
class IndexCache {
 public:
  // folder: where the indexes are kept; empty for nowhere.
  IndexCache(std::string folder, const struct stat& data_file);

  // The index saved for the data file as it stands now, if any.
  std::optional<std::string> load() const;
  void save(std::string_view index) const noexcept;

 private:
  std::string folder_;
  std::string path_;
  std::string stamp_;
};

// $XDG_CACHE_HOME/model627, or ~/.cache/model627; empty when neither is known.
std::string default_cache_folder();

}  // namespace platform
