#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "outlets/web/answer_pieces.h"
#include "record_index/csv_export.h"
#include "record_index/followed_file.h"

namespace outlets::web {

// A span's CSV, read from the data file a few blocks at a time as the
// client takes it: the records the file held when it was asked for, made
// as an export of the same span is. The file is held for as long as the
// download lasts; one read anew since (replaced or cut short) ends it cut off.
class CsvDownload : public AnswerPieces {
 public:
  CsvDownload(std::shared_ptr<const record_index::FollowedFile> file, const record_index::Selection& selection);

  std::size_t fill(char* buffer, std::size_t max) override;

 private:
  std::shared_ptr<const record_index::FollowedFile> file_;
  std::uint64_t starts_;
  record_index::CsvExport csv_;
  std::string text_;  // the piece being sent
  std::size_t sent_ = 0;
};

}  // namespace outlets::web
