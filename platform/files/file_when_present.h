#pragma once

#include <optional>
#include <string>

#include "console/data_source.h"
#include "platform/files/file_source.h"

namespace platform {

// A regular file that may not be there: it holds no bytes while no regular
// file that can be read stands at the name, and its coming is a new file.
// Once there, it is read as a FileSource follows its name.
class FileWhenPresent : public console::DataSource {
 public:
  explicit FileWhenPresent(std::string path);

  bool present() const { return file_.has_value(); }

  Change look() override;
  std::uint64_t size() const override { return file_ ? file_->size() : 0; }
  std::string_view bytes(std::uint64_t offset, std::uint64_t length) override;

 private:
  bool open_if_present();

  std::string path_;
  std::optional<FileSource> file_;
};

}  // namespace platform
