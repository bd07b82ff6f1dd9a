#pragma once

#include "record_index/host_files.h"

namespace platform {

// The data files a reader of recordings opens, read at offsets, with their indexes
// kept in the index cache once they are large enough to be worth it; events
// files as they come and go.
class RecordFiles : public record_index::HostFiles {
 public:
  std::unique_ptr<record_index::HostDataFile> open_data_file(const std::string& path) override;
  std::unique_ptr<console::DataSource> open_events_file(const std::string& path) override;
};

// Files smaller than this read in moments: they are not worth a saved index.
inline constexpr std::uint64_t least_indexed_bytes = std::uint64_t{16} << 20;

}  // namespace platform
