/*
 * Hands a recorder's span to the connection as CSV, piece by piece. fill sends from text_ until it
 * runs out, then takes the piece the store's reply left in Shared, or asks for the next one and
 * returns not_yet. StoreQuestions later wakes the suspended download. Shared is held through a
 * shared_ptr that the reply's callback also keeps, and its mutex guards it between the asker's
 * thread and the server's.
 */
#include "outlets/web/store_csv_download.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace outlets::web {

StoreCsvDownload::StoreCsvDownload(StoreQuestions& questions, lab::SpanRequest request)
    : questions_(questions), shared_(std::make_shared<Shared>(std::move(request))) {}

std::size_t StoreCsvDownload::fill(char* buffer, std::size_t max) {
  // An hour without scans gives no text: the next is asked for.
  while (sent_ == text_.size()) {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->asking) return not_yet;
    // A fault throws out of fill, cutting the download off rather than ending it as if whole.
    if (!shared_->fault.empty()) throw std::runtime_error(shared_->fault);
    text_.swap(shared_->text);
    shared_->text.clear();
    sent_ = 0;
    // An empty piece, an hour without scans, loops on to ask for the next.
    if (!text_.empty()) break;
    // ask_next runs under the lock and sets asking, so the loop turns again and returns not_yet;
    // false from it means no piece is left, and 0 ends the answer.
    if (!ask_next(*shared_)) return 0;
  }
  // At most max bytes go: with 10000 left and max 4096, 4096 are copied and sent_ becomes 4096.
  const std::size_t count = std::min(max, text_.size() - sent_);
  std::memcpy(buffer, text_.data() + sent_, count);
  sent_ += count;
  return count;
}

bool StoreCsvDownload::ask_next(Shared& shared) {
  std::optional<std::string> path = shared.csv.next_path();
  if (!path) return false;
  // Set while the caller holds the mutex, so the reply, which takes the same mutex, cannot clear
  // it before it is set.
  shared.asking = true;
  const std::string store = questions_.base_url();
  questions_.ask(StoreQuestions::Waiter::download, this, {std::move(*path)},
                 [kept = shared_, store](lab::StoreAsker::Replies& replies) {
                   const std::lock_guard lock(kept->mutex);
                   kept->asking = false;
                   if (!replies[0].ok()) {
                     kept->fault = "the store at " + store + " does not answer: " + replies[0].error;
                     return;
                   }
                   try {
                     kept->csv.take_answer(replies[0].body, kept->text);
                   } catch (const std::exception& unreadable) {
                     kept->fault = std::string("the store at ") + store + " answered what cannot be read: " + unreadable.what();
                   }
                 });
  return true;
}

}  // namespace outlets::web
