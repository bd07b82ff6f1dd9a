#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "outlets/web/answer_pieces.h"
#include "record_index/csv_export.h"
#include "record_index/followed_file.h"

namespace outlets::web {

// A span's CSV, read from the data file a few blocks at a time as the
// client takes it: the records the file held when it was asked for, made
// as an export of the same span is. The file is held for as long as the
// download lasts; one read anew since (replaced or cut short), or another
// file put at its name since, ends it cut off.
class CsvDownload : public AnswerPieces {
 public:
  CsvDownload(std::shared_ptr<const record_index::FollowedFile> file, const record_index::Selection& selection);

  std::size_t fill(char* buffer, std::size_t max) override;

 private:
  // Whether no other file has been put at the data file's name.
  bool still_at_its_name() const;

  std::shared_ptr<const record_index::FollowedFile> file_;
  std::uint64_t starts_;
  // The file at the name when it was asked for, as the system tells files
  // apart.
  std::optional<std::pair<dev_t, ino_t>> identity_;
  record_index::CsvExport csv_;
  std::string text_;  // the piece being sent
  std::size_t sent_ = 0;
};

}  // namespace outlets::web
