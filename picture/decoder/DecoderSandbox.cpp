#include "picture/decoder/DecoderSandbox.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

// Debian 12's headers know Landlock's second version; the third adds truncation.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

namespace {

#if defined(__x86_64__)
constexpr uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr uint32_t kArchitecture = AUDIT_ARCH_I386;
#else
#error "the decoding helper's system call filter knows no other architecture"
#endif

sock_filter Load(uint32_t offset) { return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset); }
sock_filter Return(uint32_t action) { return BPF_STMT(BPF_RET | BPF_K, action); }
// To the next instruction when equal to `value`, else `skip` further.
sock_filter IfEqual(uint32_t value, uint8_t skip) { return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, skip); }

constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
constexpr uint32_t kRefuse = SECCOMP_RET_ERRNO | EPERM;
constexpr uint32_t kUnknown = SECCOMP_RET_ERRNO | ENOSYS;

constexpr uint32_t Argument(int index) { return offsetof(seccomp_data, args) + index * sizeof(uint64_t); }

bool FilterSystemCalls() {
  const uint32_t self = static_cast<uint32_t>(::getpid());
  std::vector<sock_filter> program{
      Load(offsetof(seccomp_data, arch)), BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
      Return(SECCOMP_RET_KILL_PROCESS),
      Load(offsetof(seccomp_data, nr))};
#if defined(__x86_64__)
  // The x32 numbers of the same calls would pass every check below.
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 0, 1));
  program.push_back(Return(kRefuse));
#endif
  // Refused outright: new programs, sockets, other processes' memory and tracing.
  for (const long call : {
#ifdef __NR_fork
           static_cast<long>(__NR_fork),
#endif
#ifdef __NR_vfork
           static_cast<long>(__NR_vfork),
#endif
           static_cast<long>(__NR_execve), static_cast<long>(__NR_execveat), static_cast<long>(__NR_socket),
           static_cast<long>(__NR_socketpair), static_cast<long>(__NR_process_vm_writev),
           static_cast<long>(__NR_process_vm_readv), static_cast<long>(__NR_pidfd_open),
           static_cast<long>(__NR_pidfd_send_signal), static_cast<long>(__NR_rt_sigqueueinfo),
           static_cast<long>(__NR_rt_tgsigqueueinfo),
           // Its rings open sockets and files past the filter.
           static_cast<long>(__NR_io_uring_setup),
#if !defined(__SANITIZE_ADDRESS__)
           // The sanitized build's leak check stops the helper's threads from a tracing child.
           static_cast<long>(__NR_ptrace),
#endif
       }) {
    program.push_back(IfEqual(static_cast<uint32_t>(call), 1));
    program.push_back(Return(kRefuse));
  }
  // clone3's flags lie in memory a filter cannot read: the C library then falls back to clone.
  program.push_back(IfEqual(__NR_clone3, 1));
  program.push_back(Return(kUnknown));
  // clone: a thread of this process; anything else is a new process.
  program.push_back(IfEqual(__NR_clone, 4));
  program.push_back(Load(Argument(0)));
#if defined(__SANITIZE_ADDRESS__)
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD | CLONE_VM, 0, 1));
#else
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1));
#endif
  program.push_back(Return(kAllow));
  program.push_back(Return(kRefuse));
  // Signals only to itself: kill and tgkill name the process first, tkill a thread of any.
  for (const long call : {static_cast<long>(__NR_kill), static_cast<long>(__NR_tgkill)}) {
    program.push_back(IfEqual(static_cast<uint32_t>(call), 4));
    program.push_back(Load(Argument(0)));
    program.push_back(IfEqual(self, 1));
    program.push_back(Return(kAllow));
    program.push_back(Return(kRefuse));
    program.push_back(Load(offsetof(seccomp_data, nr)));
  }
  program.push_back(IfEqual(__NR_tkill, 1));
  program.push_back(Return(kRefuse));
  program.push_back(Return(kAllow));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0;
}

// Every file access Landlock of this ABI version knows of.
uint64_t HandledAccess(long abi) {
  uint64_t access = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
                    LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                    LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (abi >= 2) access |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) access |= LANDLOCK_ACCESS_FS_TRUNCATE;
  return access;
}

// The file rules: reading below `readable`, nothing else. 1 when they hold, 0 when the kernel has
// no Landlock, -1 when they could not be set.
int LimitFiles(const std::vector<std::string>& readable) {
  const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) {
    return errno == ENOSYS || errno == EOPNOTSUPP ? 0 : -1;
  }
  const landlock_ruleset_attr attributes{HandledAccess(abi)};
  // Only the fields this ABI version knows of.
  const int ruleset = static_cast<int>(
      ::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes.handled_access_fs, 0));
  if (ruleset < 0) {
    return -1;
  }
  bool set = true;
  for (const std::string& path : readable) {
    const int place = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    struct stat info {};
    if (place < 0 || ::fstat(place, &info) != 0) {
      if (place >= 0) ::close(place);
      continue;  // a folder this machine does not have
    }
    const uint64_t read = S_ISDIR(info.st_mode) ? LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR
                                                : LANDLOCK_ACCESS_FS_READ_FILE;
    const landlock_path_beneath_attr rule{read, place};
    set = set && ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
    ::close(place);
  }
  set = set && ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  ::close(ruleset);
  return set ? 1 : -1;
}

}  // namespace

std::vector<std::string> DecoderSandbox::DecodingFolders() {
  std::vector<std::string> folders{"/usr", "/etc", "/var/cache/fontconfig", "/proc/self", "/sys/devices/system/cpu",
                                   "/dev/null", "/dev/urandom"};
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    for (const char* below : {"/.fonts", "/.local/share/fonts", "/.config/fontconfig", "/.cache/fontconfig"}) {
      folders.push_back(std::string(home) + below);
    }
  }
  for (const auto& [variable, below] : {std::pair<const char*, const char*>{"XDG_DATA_HOME", "/fonts"},
                                        {"XDG_CONFIG_HOME", "/fontconfig"}, {"XDG_CACHE_HOME", "/fontconfig"}}) {
    const char* base = std::getenv(variable);
    if (base != nullptr && base[0] == '/') {
      folders.push_back(std::string(base) + below);
    }
  }
  return folders;
}

bool DecoderSandbox::Enter(const std::vector<std::string>& readable, bool& filesLimited) {
  // The file rules first: the filter refuses nothing Landlock's calls need, but setting them
  // before keeps the order plain.
  const int files = LimitFiles(readable);
  filesLimited = files == 1;
  return files >= 0 && FilterSystemCalls();
}
