#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "outlets/lab/store_asker.h"
#include "outlets/web/descriptor.h"

namespace outlets::web {

// The store's questions of the server's requests and downloads, asked on
// the asker's thread: who asked waits, its connection suspended, and is
// woken on the server's thread once its answers have made what it waits
// for, so that the server's thread never waits for the store.
class StoreQuestions {
 public:
  // A request waits for its whole answer; a download for its next piece.
  enum class Waiter { request, download };
  struct Woken {
    std::vector<const void*> requests;   // their connections
    std::vector<const void*> downloads;  // their pieces
  };

  StoreQuestions(std::string base_url, std::chrono::milliseconds allowed);
  StoreQuestions(const StoreQuestions&) = delete;
  StoreQuestions& operator=(const StoreQuestions&) = delete;

  const std::string& base_url() const { return asker_.base_url(); }
  // Readable once a waiter is to be woken; the server's loop watches it.
  int ready_descriptor() const { return ready_.get(); }

  // Asks the paths for the waiter; `made` runs on the asker's thread with
  // the replies, then the waiter is woken.
  void ask(Waiter kind, const void* waiter, std::vector<std::string> paths, lab::StoreAsker::Then made);
  // The server's thread: those to wake since it last looked.
  Woken woken();
  // Every one still waiting, to be woken before the server stops.
  Woken all_waiting();

 private:
  void wake(Waiter kind, const void* waiter);

  Descriptor ready_;
  std::mutex mutex_;
  Woken made_;  // under the mutex
  // The server's thread's own: those asked for and not yet woken.
  std::vector<std::pair<Waiter, const void*>> waiting_;
  // Last, so that its thread has ended before the rest goes.
  lab::StoreAsker asker_;
};

}  // namespace outlets::web
