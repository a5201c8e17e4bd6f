#include "picture/decoder/DecoderSandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "picture/decoder/DecoderSystemCalls.h"

// Debian 12's headers know Landlock's second version; the third adds truncation.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

namespace {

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
  // Of its own /proc entries only the one its memory limit is measured by: the others tell of the
  // namespace's connections, mounts and more.
  std::vector<std::string> folders{"/usr", "/etc", "/var/cache/fontconfig", "/proc/self/statm",
                                   "/sys/devices/system/cpu", "/dev/null", "/dev/urandom"};
#if defined(__SANITIZE_ADDRESS__)
  folders.push_back("/proc/self/maps");  // the sanitizer's reports name the libraries
#endif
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

bool DecoderSandbox::KernelLimitsFiles() {
  return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

bool DecoderSandbox::Enter(const std::vector<std::string>& readable, bool& filesLimited) {
  // Both the file rules and the filter are refused to a process that could still gain rights.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    return false;
  }
  const int files = LimitFiles(readable);
  filesLimited = files == 1;
  return files >= 0 && DecoderSystemCalls::Filter();
}
