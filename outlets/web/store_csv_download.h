#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "outlets/lab/store_csv.h"
#include "outlets/web/answer_pieces.h"
#include "outlets/web/store_questions.h"

namespace outlets::web {

// A recorder's span as CSV from the store, its next piece asked for as the
// client takes the one before: the connection waits for it, suspended. A
// store that stops answering meanwhile cuts the answer off, so that it is
// never taken for whole.
class StoreCsvDownload : public AnswerPieces {
 public:
  StoreCsvDownload(StoreQuestions& questions, lab::SpanRequest request);

  std::size_t fill(char* buffer, std::size_t max) override;

 private:
  // What the questions' thread hands over: the CSV read on so far, and the
  // text of the last answer or why there is none.
  struct Shared {
    explicit Shared(lab::SpanRequest request) : csv(std::move(request)) {}
    std::mutex mutex;
    lab::StoreCsv csv;
    bool asking = false;
    std::string text;
    std::string fault;
  };

  // Asks for the next piece; false once there is none.
  bool ask_next(Shared& shared);

  StoreQuestions& questions_;
  std::shared_ptr<Shared> shared_;
  std::string text_;  // the piece being sent
  std::size_t sent_ = 0;
};

}  // namespace outlets::web
