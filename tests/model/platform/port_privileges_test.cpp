#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/capability.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/linux_ports.h"
#include "platform/ports/port_address_policy.h"
#include "platform/ports/port_instructions.h"
#include "platform/ports/port_privileges.h"
#include "platform/host_unavailable.h"
#include "tests/temp_dir.h"

namespace {

using platform::PlainUser;
using platform::PortCapabilities;
using platform::ProcessIdentity;

constexpr uid_t nobody = 65534;
const std::string needs_root =
    "--board=ports needs root: run it with sudo, or give the program both capabilities with "
    "setcap cap_sys_rawio,cap_sys_admin+ep";

TEST(PortPrivileges, RealPortsNeedRawIoAndTheRightToSeeThePortTable) {
  struct Case {
    uid_t effective_uid;
    PortCapabilities held;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {1000, {false, false}, needs_root},
      {1000, {true, false}, needs_root},  // setcap cap_sys_rawio+ep alone
      {1000, {true, true}, std::nullopt},
      {0, {true, true}, std::nullopt},
      {0, {false, false},
       "port access is not available here: root runs without CAP_SYS_RAWIO and CAP_SYS_ADMIN "
       "(a container or a locked-down system)"},
      {0, {true, false},
       "port access is not available here: root runs without CAP_SYS_ADMIN (a container or a locked-down system)"},
      {0, {false, true},
       "port access is not available here: root runs without CAP_SYS_RAWIO (a container or a locked-down system)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::port_privilege_problem(c.effective_uid, c.held), c.problem)
        << c.effective_uid << ' ' << c.held.raw_io << c.held.system_admin;
  }
}

TEST(PortPrivileges, DropsToSudosCallerOnlyWhenRootCameThroughSudo) {
  struct Case {
    ProcessIdentity process;
    PlainUser user;
  };
  const Case cases[] = {
      {{0, 0, 0, "1000", "1001"}, {1000, 1001}},                 // sudo
      {{0, 0, 0, std::nullopt, std::nullopt}, {0, 0}},           // root's own login
      {{1000, 0, 1000, "0", "0"}, {1000, 1000}},                 // set-user-ID root, forged variables
      {{1000, 1000, 100, std::nullopt, std::nullopt}, {1000, 100}},  // file capabilities
      {{0, 0, 0, "12x", "1000"}, {0, 0}},
      {{0, 0, 0, "1000", std::nullopt}, {0, 0}},
      {{0, 0, 0, "4294967295", "4294967295"}, {0, 0}},  // "no change" is no user
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::user_to_drop_to(c.process), c.user) << c.process.real_uid << ' '
                                                        << c.process.sudo_uid.value_or("-");
  }
}

// Runs check in a forked child; its exit status is the result.
int in_child(int (*check)(const std::string&), const std::string& argument) {
  pid_t child = fork();
  if (child == 0) _exit(check(argument));
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// 0 when the dropped process cannot read root's file, cannot become root
// again and creates its files as the plain user.
int dropped_child(const std::string& dir) {
  try {
    platform::drop_privileges({nobody, nobody});
  } catch (const platform::HostUnavailable&) {
    return 1;
  }
  if (open((dir + "/secret").c_str(), O_RDONLY) >= 0 || errno != EACCES) return 2;
  if (setuid(0) == 0 || seteuid(0) == 0 || setresuid(0, 0, 0) == 0) return 3;
  if (setgid(0) == 0) return 4;
  int data = open((dir + "/shared/data.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  if (data < 0) return 5;
  struct stat info {};
  if (fstat(data, &info) != 0 || info.st_uid != nobody || info.st_gid != nobody) return 6;
  if (prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) != 1) return 7;
  return 0;
}

TEST(PortPrivileges, TheDropCannotBeUndone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop from";
  TempDir dir;
  dir.write("secret", "root only");
  chmod(dir.path("secret").c_str(), 0600);
  chmod(dir.path("").c_str(), 0755);
  mkdir(dir.path("shared").c_str(), 0777);
  chmod(dir.path("shared").c_str(), 0777);
  EXPECT_EQ(in_child(dropped_child, dir.path("")), 0);
}

// Hardware that only answers; the test never reaches real ports.
class SilentPorts : public board::PortIo {
 public:
  std::uint8_t read_port(std::uint16_t) override { return 0; }
  void write_port(std::uint16_t, std::uint8_t) override {}
};

// 0 when real ports opened under sudo are granted while still root, for
// exactly the usable bases of this machine, and leave sudo's caller behind.
int sudo_child(const std::string&) {
  setenv("SUDO_UID", "65534", 1);
  setenv("SUDO_GID", "65534", 1);
  std::ifstream table("/proc/ioports");
  const std::string text{std::istreambuf_iterator<char>(table), std::istreambuf_iterator<char>()};
  const std::vector<std::uint16_t> usable =
      platform::PortAddressPolicy(platform::parse_port_table(text).claims).usable_bases();
  bool granted_as_root = false;
  std::vector<std::uint16_t> granted;
  auto grant = [&](const std::vector<std::uint16_t>& bases) {
    granted_as_root = geteuid() == 0 && platform::held_capabilities().raw_io;
    granted = bases;
    return std::make_unique<SilentPorts>();
  };
  try {
    std::unique_ptr<board::PortIo> ports = platform::open_linux_ports(grant);
    if (!granted_as_root || granted != usable || usable.empty()) return 1;
    if (getuid() != nobody || geteuid() != nobody || getgid() != nobody || setuid(0) == 0) return 2;
    if (ports->refusal_reason(0) != platform::PortAddressPolicy({}).refusal_reason(0)) return 3;
    return 0;
  } catch (const platform::HostUnavailable&) {
    return 4;
  }
}

// A plain user that holds the two capabilities, as a program given them
// with setcap runs.
bool become_plain_user_with_port_capabilities() {
  if (prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
      setresuid(nobody, nobody, nobody) != 0) {
    return false;
  }
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
  for (int capability : {CAP_SYS_RAWIO, CAP_SYS_ADMIN}) {
    sets[CAP_TO_INDEX(capability)].effective |= CAP_TO_MASK(capability);
    sets[CAP_TO_INDEX(capability)].permitted |= CAP_TO_MASK(capability);
  }
  return syscall(SYS_capset, &header, sets) == 0;
}

// 0 when a plain user with the capabilities is granted its ports and then
// holds no capability at all.
int capabilities_child(const std::string&) {
  if (!become_plain_user_with_port_capabilities()) return 5;
  bool granted_with_raw_io = false;
  auto grant = [&](const std::vector<std::uint16_t>&) {
    granted_with_raw_io = platform::held_capabilities().raw_io;
    return std::make_unique<SilentPorts>();
  };
  try {
    platform::open_linux_ports(grant);
  } catch (const platform::HostUnavailable&) {
    return 4;
  }
  if (!granted_with_raw_io) return 1;
  platform::PortCapabilities left = platform::held_capabilities();
  if (left.raw_io || left.system_admin || getuid() != nobody || geteuid() != nobody) return 2;
  return 0;
}

TEST(PortPrivileges, RealPortsUnderSudoAreGrantedAsRootThenLeftToSudosCaller) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  EXPECT_EQ(in_child(sudo_child, ""), 0);
}

TEST(PortPrivileges, AProgramWithFileCapabilitiesGivesThemUpAfterTheGrant) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand out capabilities";
  EXPECT_EQ(in_child(capabilities_child, ""), 0);
}

#if defined(__x86_64__) || defined(__i386__)
// 0 when, without CAP_SYS_RAWIO, the grant fails with the one line for a
// kernel that refuses port access (EPERM here, ENOSYS where ioperm is not
// built in).
int refused_grant_child(const std::string&) {
  if (geteuid() == 0) platform::drop_privileges({nobody, nobody});
  try {
    platform::grant_port_instructions({0x300});
  } catch (const platform::HostUnavailable& error) {
    return std::string(error.what()).starts_with("port access is not available here: the kernel refuses ioperm (") ? 0
                                                                                                                 : 2;
  }
  return 1;
}

TEST(PortPrivileges, AKernelThatRefusesPortAccessIsNamedInOneLine) {
  EXPECT_EQ(in_child(refused_grant_child, ""), 0);
}
#endif

#ifdef CHARTREC_BINARY
// The program as a user starts it, with --board=ports: returns the exit
// status and writes standard error to errors. prepare runs in the child
// before the program is started and returns false when it could not.
int run_with_ports(const char* binary, bool (*prepare)(), std::string& errors) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[0]);
    if (!prepare()) _exit(99);
    execl(binary, binary, "--board=ports", "--display=headless", "--keys={Esc}", "--clock=virtual",
          static_cast<char*>(nullptr));
    _exit(98);
  }
  close(pipe_ends[1]);
  char buffer[512];
  ssize_t count = 0;
  while ((count = read(pipe_ends[0], buffer, sizeof buffer)) > 0) errors.append(buffer, static_cast<std::size_t>(count));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool as_plain_user() {
  if (geteuid() != 0) return true;
  try {
    platform::drop_privileges({nobody, nobody});
    return true;
  } catch (const platform::HostUnavailable&) {
    return false;
  }
}

// Root in a container: the bounding set has no CAP_SYS_RAWIO, so the program
// does not get it either.
bool as_root_without_raw_io() {
  return geteuid() == 0 && prctl(PR_CAPBSET_DROP, CAP_SYS_RAWIO, 0, 0, 0) == 0;
}

TEST(PortPrivileges, WithoutRootThePortsBoardEndsBeforeTheStartWithOneLine) {
  std::string errors;
  EXPECT_EQ(run_with_ports(CHARTREC_BINARY, as_plain_user, errors), 2);
  EXPECT_EQ(errors, "chartrec: " + needs_root + "\n");
}

TEST(PortPrivileges, RootWithoutRawIoIsTold) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop a capability from";
  std::string errors;
  EXPECT_EQ(run_with_ports(CHARTREC_BINARY, as_root_without_raw_io, errors), 2);
  EXPECT_EQ(errors,
            "chartrec: port access is not available here: root runs without CAP_SYS_RAWIO "
            "(a container or a locked-down system)\n");
}
#endif

}  // namespace
