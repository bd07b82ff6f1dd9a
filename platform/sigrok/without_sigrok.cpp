/*
 * Gives a build without libsigrok the entry points sigrok_input.h declares: sigrok_available
 * answers false, and the other two throw HostUnavailable.
 */
#include "platform/host_unavailable.h"
#include "platform/sigrok/sigrok_input.h"

namespace platform {
namespace {

[[noreturn]] void built_without() {
  throw HostUnavailable("this program was built without libsigrok: --board=sigrok and --list-devices are not available");
}

}  // namespace

bool sigrok_available() { return false; }

std::unique_ptr<board::Instrument> open_sigrok_instrument(const DeviceChoice& /*choice*/) { built_without(); }

std::string list_sigrok_devices(const std::optional<DeviceChoice>& /*choice*/) { built_without(); }

}  // namespace platform
