#pragma once

#include <algorithm>
#include <vector>

#include "events/program_events.h"

namespace events {

// Every listener the host composed, told each event in the order they were
// added.
class Listeners : public ProgramEvents {
 public:
  void add(ProgramEvents& listener) { listeners_.push_back(&listener); }

  void tell(const ProgramEvent& event) override {
    for (ProgramEvents* listener : listeners_) listener->tell(event);
  }
  bool takes_marks() const override {
    return std::any_of(listeners_.begin(), listeners_.end(), [](const ProgramEvents* l) { return l->takes_marks(); });
  }
  MarkRequests* mark_requests() override {
    for (ProgramEvents* listener : listeners_) {
      if (MarkRequests* requests = listener->mark_requests()) return requests;
    }
    return nullptr;
  }

 private:
  std::vector<ProgramEvents*> listeners_;
};

}  // namespace events
