#pragma once

#include <string_view>

namespace outlets::web {

// True when a request's Host header names this machine's loopback
// ("localhost", 127.x.x.x, [::1], with or without a port). A server bound to
// loopback answers only those, so that a web page whose name was made to
// point at 127.0.0.1 (DNS rebinding) cannot read it from a browser.
bool names_loopback(std::string_view host_header);

}  // namespace outlets::web
