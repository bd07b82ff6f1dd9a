#pragma once

#include <sys/epoll.h>

#include <cstdint>

#include "outlets/web/descriptor.h"

namespace outlets::web {

// Has the server's loop woken with `tag` when the descriptor is ready for
// `what`; whether it could.
inline bool watch(const Descriptor& loop, int descriptor, std::uint32_t what, void* tag,
                  int operation = EPOLL_CTL_ADD) {
  epoll_event event{};
  event.events = what;
  event.data.ptr = tag;
  return epoll_ctl(loop.get(), operation, descriptor, &event) == 0;
}

}  // namespace outlets::web
