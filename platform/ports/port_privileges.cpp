/*
 * Reads the process's ids, the sudo variables and its capability sets, judges whether real ports
 * can be reached, picks the user to fall back to and drops to that user for good. Capabilities go
 * through the raw capget and capset system calls in the version 3 layout. drop_privileges first
 * changes groups, gids, uids and capabilities and sets no_new_privs. It then checks that each
 * change took effect and that root cannot be regained, throwing HostUnavailable at the first step
 * that fails.
 */
#include "platform/ports/port_privileges.h"

#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/host_unavailable.h"

namespace platform {

namespace {

// The capability sets of this thread, in the kernel's two-word layout.
struct CapabilitySets {
  __user_cap_data_struct words[_LINUX_CAPABILITY_U32S_3]{};
};

std::optional<CapabilitySets> read_capabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  CapabilitySets sets;
  // On failure the caller gets nothing, and held_capabilities then reports neither capability as
  // held.
  if (syscall(SYS_capget, &header, sets.words) != 0) return std::nullopt;
  return sets;
}

bool holds(const CapabilitySets& sets, int capability) {
  return (sets.words[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
}

bool holds_any(const CapabilitySets& sets) {
  for (const auto& word : sets.words) {
    if (word.effective != 0 || word.permitted != 0 || word.inheritable != 0) return true;
  }
  return false;
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

template <typename Id>
std::optional<Id> decimal_id(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  unsigned long value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must be decimal digits. A sign, a trailing character or a value at or above the
  // all-ones id of the type is refused.
  if (error != std::errc() || end != text->data() + text->size() || value >= static_cast<Id>(-1)) return std::nullopt;
  return static_cast<Id>(value);
}

std::string missing_names(PortCapabilities held) {
  if (!held.raw_io && !held.system_admin) return "CAP_SYS_RAWIO and CAP_SYS_ADMIN";
  return held.raw_io ? "CAP_SYS_ADMIN" : "CAP_SYS_RAWIO";
}

[[noreturn]] void refuse(const std::string& what) {
  throw HostUnavailable("could not give up root privileges for good: " + what);
}

[[noreturn]] void fail(const std::string& step) { refuse(step + ": " + std::strerror(errno)); }

void give_up_identity(PlainUser user) {
  // Groups and gids are set before the uids because these calls would be refused once the uid is
  // no longer root. setgroups is only tried when the effective uid is root.
  if (geteuid() == 0 && setgroups(1, &user.gid) != 0) fail("setgroups");
  if (setresgid(user.gid, user.gid, user.gid) != 0) fail("setresgid");
  if (setresuid(user.uid, user.uid, user.uid) != 0) fail("setresuid");
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  CapabilitySets none;
  // A zeroed set clears the effective, permitted and inheritable capabilities left after the uid
  // change.
  if (syscall(SYS_capset, &header, none.words) != 0) fail("capset");
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) fail("no_new_privs");
}

void check_given_up(PlainUser user) {
  uid_t real = 0, effective = 0, saved = 0;
  gid_t real_group = 0, effective_group = 0, saved_group = 0;
  if (getresuid(&real, &effective, &saved) != 0 || real != user.uid || effective != user.uid || saved != user.uid) {
    refuse("the user ids did not change");
  }
  if (getresgid(&real_group, &effective_group, &saved_group) != 0 || real_group != user.gid ||
      effective_group != user.gid || saved_group != user.gid) {
    refuse("the group ids did not change");
  }
  std::optional<CapabilitySets> left = read_capabilities();
  if (!left || holds_any(*left)) refuse("capabilities are still held");
  // If either call succeeds, the drop is refused. This probe is skipped when the chosen user is
  // root itself.
  if (user.uid != 0 && (setuid(0) == 0 || seteuid(0) == 0)) refuse("root could be had back");
}

}  // namespace

ProcessIdentity this_process() {
  return {getuid(), geteuid(), getgid(), environment("SUDO_UID"), environment("SUDO_GID")};
}

PortCapabilities held_capabilities() {
  std::optional<CapabilitySets> sets = read_capabilities();
  if (!sets) return {};
  return {holds(*sets, CAP_SYS_RAWIO), holds(*sets, CAP_SYS_ADMIN)};
}

std::optional<std::string> port_privilege_problem(uid_t effective_uid, PortCapabilities held) {
  if (held.raw_io && held.system_admin) return std::nullopt;
  // Root that lacks a capability is told the environment is the cause; any other user is told to
  // use sudo or setcap.
  if (effective_uid == 0) {
    return "port access is not available here: root runs without " + missing_names(held) +
           " (a container or a locked-down system)";
  }
  return "--board=ports needs root: run it with sudo, or give the program both capabilities with "
         "setcap cap_sys_rawio,cap_sys_admin+ep";
}

PlainUser user_to_drop_to(const ProcessIdentity& process) {
  if (process.real_uid == 0) {
    auto uid = decimal_id<uid_t>(process.sudo_uid);
    auto gid = decimal_id<gid_t>(process.sudo_gid);
    // Example: real uid 0 with SUDO_UID 1000 and SUDO_GID 1000 gives {1000, 1000}. If either
    // variable is missing or not a valid number, the real uid and gid are used instead, which
    // stays root.
    if (uid && gid) return {*uid, *gid};
  }
  return {process.real_uid, process.real_gid};
}

void drop_privileges(PlainUser user) {
  give_up_identity(user);
  check_given_up(user);
}

}  // namespace platform
