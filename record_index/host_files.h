#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/data_source.h"

namespace record_index {

// A data file as the host holds it, with the index kept for it from an
// earlier reading, if any.
class HostDataFile {
 public:
  virtual ~HostDataFile() = default;
  virtual console::DataSource& data() = 0;
  // The index saved for the file as it stands now, if any.
  virtual std::optional<std::string> saved_index() = 0;
  virtual void keep_index(std::string_view index) = 0;
};

// Where a reader of recordings opens files: through the host, which its
// user hands in.
class HostFiles {
 public:
  virtual ~HostFiles() = default;
  // Throws std::runtime_error naming the file when it cannot be opened.
  virtual std::unique_ptr<HostDataFile> open_data_file(const std::string& path) = 0;
  // An events file, with no bytes while none stands at the name.
  virtual std::unique_ptr<console::DataSource> open_events_file(const std::string& path) = 0;
};

}  // namespace record_index
