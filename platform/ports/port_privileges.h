#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

// Who the process runs as, and what sudo said about who started it.
struct ProcessIdentity {
  uid_t real_uid = 0;
  uid_t effective_uid = 0;
  gid_t real_gid = 0;
  std::optional<std::string> sudo_uid;  // the SUDO_UID and SUDO_GID variables
  std::optional<std::string> sudo_gid;
};

// The capabilities that real ports need: CAP_SYS_RAWIO for port access,
// CAP_SYS_ADMIN to see the port ranges in /proc/ioports at all.
struct PortCapabilities {
  bool raw_io = false;
  bool system_admin = false;
};

// The user that a privileged start gives everything back to.
struct PlainUser {
  uid_t uid = 0;
  gid_t gid = 0;
  friend bool operator==(const PlainUser&, const PlainUser&) = default;
};

ProcessIdentity this_process();
PortCapabilities held_capabilities();

// The one line that says why real ports cannot be reached with what the
// process holds, or nothing when they can.
std::optional<std::string> port_privilege_problem(uid_t effective_uid, PortCapabilities held);

// The user who started the program: sudo's caller when root's run came from
// sudo, otherwise the real user. SUDO_UID is trusted only when the real uid
// is root, so a set-user-ID install cannot be talked into staying root.
PlainUser user_to_drop_to(const ProcessIdentity& process);

// Becomes user for good: groups, gids, uids (real, effective and saved),
// no capabilities, no gaining privileges through exec. Checks that root
// cannot be had back; throws HostUnavailable when any step fails. Call it
// while the process still has one thread: capabilities are per thread.
void drop_privileges(PlainUser user);

}  // namespace platform
