#pragma once

#include <memory>
#include <string>

#include "outlets/lab/store_csv.h"
#include "outlets/web/answer_pieces.h"

namespace outlets::web {

// A recorder's span as CSV from the store, asked for a piece at a time as
// the client takes it; a store that stops answering meanwhile cuts it off,
// so that it is never taken for whole.
class StoreCsvDownload : public AnswerPieces {
 public:
  explicit StoreCsvDownload(std::unique_ptr<lab::StoreCsv> csv) : csv_(std::move(csv)) {}

  std::size_t fill(char* buffer, std::size_t max) override;

 private:
  std::unique_ptr<lab::StoreCsv> csv_;
  std::string text_;  // the piece being sent
  std::size_t sent_ = 0;
};

}  // namespace outlets::web
