#include "chartrec/board_link.h"

#include "board/dialogues.h"

namespace chartrec {

namespace {

// The key that confirmed an address entry is the menu's pressed key from
// then on.
bool found_after_dialogue(Recorder& r, const board::PresenceOutcome& outcome) {
  if (!outcome.continue_key.empty()) r.pressed_key = outcome.continue_key;
  return outcome.board_found;
}

}  // namespace

bool board_address_entry(Recorder& r) { return found_after_dialogue(r, board::enter_base_address(r.board)); }

bool board_present(Recorder& r) { return found_after_dialogue(r, board::ensure_board_present(r.board)); }

}  // namespace chartrec
