#include "platform/packages/DebianPackage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/net/CommandOutput.h"
#include "platform/process/Process.h"
#include "platform/systemtool/SystemTool.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kArchiveMagic[] = "!<arch>\n";
// An archive member's header: its name in the first 16 bytes, its size in decimal at 48.
constexpr std::size_t kMemberHeader = 60;
constexpr std::size_t kMemberName = 16;
constexpr std::size_t kMemberSizeAt = 48;
constexpr std::size_t kMemberSizeLength = 10;
constexpr char kDpkgDeb[] = "/usr/bin/dpkg-deb";
constexpr std::size_t kVersionOutputLimit = 4096;
constexpr long kVersionLimitMs = 30000;
// Longer names and versions are refused.
constexpr std::size_t kNameLimit = 256;
// A line longer than this is logged in pieces.
constexpr std::size_t kLogLineLimit = 4096;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// `name` is `stem` alone or with one of dpkg's compressions.
bool IsMember(const std::string& name, const std::string& stem) {
  for (const char* suffix : {"", ".gz", ".xz", ".zst", ".bz2", ".lzma"}) {
    if (name == stem + suffix) {
      return true;
    }
  }
  return false;
}

// The names of the archive's members in order, at most `most` of them and one more when there
// are more; empty when it is no archive or a header is cut short.
std::vector<std::string> MemberNames(const std::string& path, std::size_t most) {
  std::ifstream in(path, std::ios::binary);
  char magic[sizeof kArchiveMagic - 1] = {};
  if (!in.read(magic, sizeof magic) || std::memcmp(magic, kArchiveMagic, sizeof magic) != 0) {
    return {};
  }
  std::vector<std::string> names;
  char header[kMemberHeader];
  while (names.size() <= most && in.read(header, sizeof header)) {
    std::string name(header, kMemberName);
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty() && name.back() == '/') {
      name.pop_back();  // the GNU form
    }
    const std::string size(header + kMemberSizeAt, kMemberSizeLength);
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(size.c_str(), &end, 10);
    if (end == size.c_str() || header[kMemberHeader - 2] != '`' || header[kMemberHeader - 1] != '\n') {
      return {};
    }
    names.push_back(name);
    in.seekg(static_cast<std::streamoff>(bytes + (bytes & 1)), std::ios::cur);
  }
  return names;
}

// The machine's architecture as dpkg names it; empty when dpkg cannot be asked.
std::string MachineArchitecture() {
  std::string output;
  if (SystemTool::Run("dpkg", {"--print-architecture"}, output) != 0) {
    return std::string();
  }
  output.erase(output.find_last_not_of(" \n") + 1);
  return output;
}

// Logs each complete line of `pending`, keeping the unfinished rest.
void LogLines(std::string& pending, bool all) {
  for (std::size_t end; (end = pending.find('\n')) != std::string::npos || pending.size() >= kLogLineLimit ||
                        (all && !pending.empty());) {
    const std::size_t length = end == std::string::npos ? std::min(pending.size(), kLogLineLimit) : end;
    CLOG(INFO) << "apt-get: " << pending.substr(0, length);
    pending.erase(0, end == std::string::npos ? length : end + 1);
  }
}

}  // namespace

bool DebianPackage::IsPackageFile(const std::string& path) {
  if (!EndsWith(path, ".deb")) {
    return false;
  }
  const std::vector<std::string> names = MemberNames(path, 3);
  return names.size() == 3 && names[0] == "debian-binary" && IsMember(names[1], "control.tar") &&
         IsMember(names[2], "data.tar");
}

std::string DebianPackage::Version(const std::string& path) {
  std::string package;
  std::string version;
  return Fields(path, package, version) ? version : std::string();
}

bool DebianPackage::Fields(const std::string& path, std::string& package, std::string& version) {
  std::string output;
  if (!IsPackageFile(path) ||
      CommandOutput::Run(kDpkgDeb, {"--field", path, "Package", "Version", "Architecture"}, kVersionOutputLimit,
                         kVersionLimitMs, output) != 0) {
    return false;
  }
  // "Package: <name>", "Version: <version>" and "Architecture: <name>", a line each, in the order asked.
  std::map<std::string, std::string> fields;
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t end = std::min(output.find('\n', at), output.size());
    const std::string line = output.substr(at, end - at);
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) {
      fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    at = end + 1;
  }
  package = fields["Package"];
  version = fields["Version"];
  while (!version.empty() && version.back() == ' ') {
    version.pop_back();
  }
  const std::string architecture = fields["Architecture"];
  if (architecture != "all" && (architecture.empty() || architecture != MachineArchitecture())) {
    CLOG(WARNING) << "a package for the architecture " << architecture.substr(0, 64) << " is not this machine's: "
                  << path;
    return false;
  }
  return IsPackageName(package) && !version.empty() && version.find('/') == std::string::npos;
}

bool DebianPackage::IsLaterPackageOf(const std::string& path, const std::string& package, const std::string& version,
                                     const std::vector<std::string>& before, std::string& refusal) {
  std::string name;
  std::string found;
  if (!IsPackageName(package)) {
    refusal = "no package is named";
  } else if (!IsPackageFile(path)) {
    refusal = "it is no Debian package file (debian-binary, control.tar, data.tar and nothing else)";
  } else if (!Fields(path, name, found)) {
    refusal = "its control cannot be read or it is built for another machine";
  } else if (name != package) {
    refusal = "it is the package " + name.substr(0, 100) + ", not " + package;
  } else if (!version.empty() && found != version) {
    refusal = "it is version " + found.substr(0, 100) + ", " + version.substr(0, 100) + " was offered";
  } else {
    std::vector<std::string> earlier = before;
    earlier.push_back(InstalledVersion(package));
    for (const std::string& installed : earlier) {
      if (!installed.empty() && !IsLater(found, installed)) {
        refusal = "version " + found.substr(0, 100) + " is not later than " + installed.substr(0, 100);
        return false;
      }
    }
    return true;
  }
  return false;
}

bool DebianPackage::IsPackageName(const std::string& name) {
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  };
  return name.size() >= 2 && name.size() <= kNameLimit && std::isalnum(static_cast<unsigned char>(name[0])) &&
         std::all_of(name.begin(), name.end(), allowed);
}

std::string DebianPackage::InstalledVersion(const std::string& package) {
  std::string output;
  if (!IsPackageName(package) ||
      SystemTool::Run("dpkg-query", {"--showformat=${db:Status-Status} ${Version}", "--show", "--", package},
                      output) != 0) {
    return std::string();
  }
  constexpr char kInstalled[] = "installed ";
  if (output.rfind(kInstalled, 0) != 0 || output.find('\n') != std::string::npos) {
    return std::string();
  }
  return output.substr(sizeof kInstalled - 1);
}

std::string DebianPackage::OwnerOf(const std::string& path) {
  std::string output;
  if (path.empty() || path[0] != '/' || SystemTool::Run("dpkg-query", {"--search", "--", path}, output) != 0) {
    return std::string();
  }
  // "<package>: <path>", after any line about a diversion.
  std::string owner;
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t end = std::min(output.find('\n', at), output.size());
    const std::string line = output.substr(at, end - at);
    at = end + 1;
    const std::string tail = ": " + path;
    if (line.size() > tail.size() && line.compare(line.size() - tail.size(), std::string::npos, tail) == 0) {
      if (!owner.empty()) {
        return std::string();
      }
      owner = line.substr(0, line.size() - tail.size());
    }
  }
  return IsPackageName(owner) ? owner : std::string();
}

bool DebianPackage::IsLater(const std::string& a, const std::string& b) {
  const auto plain = [](const std::string& version) {
    return !version.empty() && version.size() <= kNameLimit && version[0] != '-' &&
           version.find_first_of(" \n/") == std::string::npos;
  };
  return plain(a) && plain(b) && SystemTool::Run("dpkg", {"--compare-versions", a, "gt", b}) == 0;
}

bool DebianPackage::Install(const std::string& path, const std::vector<std::string>& environment,
                            std::chrono::milliseconds limit) {
  const std::string aptGet = SystemTool::Find("apt-get");
  if (aptGet.empty() || path.empty() || path[0] != '/' || !IsPackageFile(path)) {
    CLOG(ERROR) << "cannot install " << path << (aptGet.empty() ? ": no apt-get" : ": no Debian package file");
    return false;
  }
  std::vector<std::string> variables{"DEBIAN_FRONTEND=noninteractive"};
  variables.insert(variables.end(), environment.begin(), environment.end());
  const std::vector<std::string> arguments{"install", "--yes", "--no-install-recommends", "--no-remove",
                                           "--no-allow-downgrades",
                                           "-o", "Dpkg::Options::=--force-confdef",
                                           "-o", "Dpkg::Options::=--force-confold",
                                           "-o", "DPkg::Lock::Timeout=300", path};
  // Its output goes into memory, not a pipe: should this process end before the installation does,
  // the package manager and the package's scripts write on, where a broken pipe would end them
  // half-way.
  const int output = ::memfd_create("apt-get output", MFD_CLOEXEC);
  if (output < 0) {
    return false;
  }
  // Where systemd runs, in a scope of its own: a stop of the service that started it ends nothing of
  // the installation.
  std::string program = aptGet;
  std::vector<std::string> command = arguments;
  const std::string systemdRun = SystemTool::Find("systemd-run");
  if (!systemdRun.empty() && ::access("/run/systemd/system", F_OK) == 0) {
    static std::atomic<unsigned> installations{0};
    command.insert(command.begin(), {"--scope", "--quiet", "--collect",
                                     "--unit=corvane-install-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(++installations),
                                     "--", aptGet});
    program = systemdRun;
  }
  CLOG(INFO) << "installing " << path << " with " << program;
  pid_t pid = 0;
  // In a process group of its own, so that a time-out ends what its scripts started too.
  const bool started = Process::StartInGroupWithOutput(program, command, variables, output, pid);
  if (!started) {
    ::close(output);
    return false;
  }
  const Clock::time_point deadline = Clock::now() + limit;
  std::string pending;
  int status = 0;
  bool exited = false;
  bool lost = false;
  off_t read = 0;
  // Read until apt-get has exited and its output is read (a program its scripts left running may
  // write on: it is not waited for), or until the limit.
  while (Clock::now() < deadline) {
    char buffer[4096];
    const ssize_t count = ::pread(output, buffer, sizeof buffer, read);
    if (count > 0) {
      read += count;
      pending.append(buffer, static_cast<std::size_t>(count));
      LogLines(pending, false);
      continue;
    }
    if (exited) {
      break;
    }
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // Without a status (SIGCHLD ignored, the child reaped by someone else) nothing says it succeeded.
    lost = done < 0 && errno != EINTR;
    exited = done == pid || lost;
    if (!exited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ::close(output);
  LogLines(pending, true);
  const bool ended = exited;
  if (!ended) {
    CLOG(ERROR) << "the installation of " << path << " did not end within " << limit.count() << " ms; ended";
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  const bool installed = ended && !lost && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (installed) {
    CLOG(INFO) << "installed " << path;
  } else if (lost) {
    CLOG(ERROR) << "the installation of " << path << " failed: its end could not be waited for: "
                << std::strerror(errno);
  } else {
    CLOG(ERROR) << "the installation of " << path << " failed: "
                << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                      : "signal " + std::to_string(WTERMSIG(status)));
  }
  return installed;
}

}  // namespace platform
