/*
 * Carries the store's replies from the asker's thread back to the server's. ask records the waiter
 * in waiting_ and passes its paths on with a callback that runs `made` and then wake. wake files
 * the waiter in made_ under the mutex and bumps an eventfd. woken runs on the server's thread when
 * that descriptor is readable; it drains the eventfd and returns the waiters. waiting_ is touched
 * only on the server's thread, which lets all_waiting hand over, at stop, those never woken.
 */
#include "outlets/web/store_questions.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace outlets::web {
namespace {

Descriptor ready_signal() {
  // Non-blocking, so woken's read returns at once even when the count was already taken.
  Descriptor made(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!made.valid()) throw std::runtime_error(std::string("cannot start the store's questions: ") + std::strerror(errno));
  return made;
}

// Moves every entry across and leaves `from` empty for the wakes still to come.
void take_from(std::vector<const void*>& from, std::vector<const void*>& into) {
  into.insert(into.end(), from.begin(), from.end());
  from.clear();
}

}  // namespace

StoreQuestions::StoreQuestions(std::string base_url, std::chrono::milliseconds allowed)
    : ready_(ready_signal()), asker_(std::move(base_url), allowed) {}

void StoreQuestions::ask(Waiter kind, const void* waiter, std::vector<std::string> paths, lab::StoreAsker::Then made) {
  // Recorded before the question goes, so woken always finds it in waiting_ to remove.
  waiting_.emplace_back(kind, waiter);
  asker_.ask(std::move(paths), [this, kind, waiter, made = std::move(made)](lab::StoreAsker::Replies& replies) {
    made(replies);
    // The waiter is woken only after `made` has run, so that what it waits for is there when it
    // looks.
    wake(kind, waiter);
  });
}

void StoreQuestions::wake(Waiter kind, const void* waiter) {
  {
    const std::lock_guard lock(mutex_);
    (kind == Waiter::request ? made_.requests : made_.downloads).push_back(waiter);
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(ready_.get(), &one, sizeof one);
}

StoreQuestions::Woken StoreQuestions::woken() {
  std::uint64_t count = 0;
  // The read resets the eventfd's count to zero, so several wakes are drained at once. The lists,
  // not the count, say who is woken.
  [[maybe_unused]] const ssize_t taken = read(ready_.get(), &count, sizeof count);
  Woken woken;
  {
    const std::lock_guard lock(mutex_);
    take_from(made_.requests, woken.requests);
    take_from(made_.downloads, woken.downloads);
  }
  const auto was_woken = [&woken](const std::pair<Waiter, const void*>& one) {
    const std::vector<const void*>& those = one.first == Waiter::request ? woken.requests : woken.downloads;
    return std::find(those.begin(), those.end(), one.second) != those.end();
  };
  // A pair is removed only when both its kind and its pointer were woken.
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), was_woken), waiting_.end());
  return woken;
}

StoreQuestions::Woken StoreQuestions::all_waiting() {
  // Those already woken are taken first, so no waiter is listed twice.
  Woken all = woken();
  for (const auto& [kind, waiter] : waiting_) (kind == Waiter::request ? all.requests : all.downloads).push_back(waiter);
  waiting_.clear();
  return all;
}

}  // namespace outlets::web
