/*
 * Saves and loads a data file's index in a cache folder. Each file is named by the data file's
 * device and inode and begins with a stamp line that also carries the modification time. load
 * returns the bytes after the stamp only when the stamp matches the data file as it stands. save
 * writes the stamp and then the index through ExportFile and swallows every failure.
 */
#include "platform/files/index_cache.h"

#include <cstdlib>
#include <fstream>
#include <algorithm>

#include "platform/files/export_file.h"

namespace platform {

IndexCache::IndexCache(std::string folder, const struct stat& data_file) : folder_(std::move(folder)) {
  // An empty folder leaves path_ empty, which turns load and save into no-ops.
  if (folder_.empty()) return;
  // Device 2049 and inode 131 give the file folder/chartview-2049-131.index.
  path_ = folder_ + "/chartview-" + std::to_string(data_file.st_dev) + "-" + std::to_string(data_file.st_ino) +
          ".index";
  // The modification time, down to nanoseconds, is part of the stamp, so a changed data file no
  // longer matches its old index.
  stamp_ = "chartview index of " + std::to_string(data_file.st_dev) + " " + std::to_string(data_file.st_ino) +
           " modified " + std::to_string(data_file.st_mtim.tv_sec) + "." + std::to_string(data_file.st_mtim.tv_nsec) +
           "\n";
}

std::optional<std::string> IndexCache::load() const {
  if (path_.empty()) return std::nullopt;
  // Opened at its end, so tellg gives the size.
  std::ifstream in(path_, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // A failed tellg returns -1, which is clamped to an empty buffer.
  std::string saved(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  // A short read fails the index's own check.
  in.read(saved.data(), static_cast<std::streamsize>(saved.size()));
  saved.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (!saved.starts_with(stamp_)) return std::nullopt;
  saved.erase(0, stamp_.size());
  return saved;
}

void IndexCache::save(std::string_view index) const noexcept {
  if (path_.empty()) return;
  try {
    // The cache folder, and the folder it stands in when that is new too.
    mkdir(folder_.substr(0, folder_.rfind('/')).c_str(), 0700);
    // Failures here, such as a folder that already exists, are ignored; ExportFile reports any
    // real problem.
    mkdir(folder_.c_str(), 0700);
    // The temporary file and rename mean load finds either the old index or the whole new one.
    ExportFile out(path_);
    out.write(stamp_);
    out.write(index);
    out.finish();
  } catch (...) {
    // Without a cache the next open reads the file again.
  }
}

std::string default_cache_folder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // Only absolute paths are used; a relative value is passed over.
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/model627";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/model627";
  return {};
}

}  // namespace platform
