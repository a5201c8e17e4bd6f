#include "platform/automation/impress/OfficeLauncher.h"

#include <dirent.h>
#include <fcntl.h>
#include <glog/logging.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/automation/impress/OfficeProfilePipe.h"

extern char** environ;

namespace platform::automation {

namespace {

constexpr char kSingleInstancePipe[] = "SingleOfficeIPC_";
constexpr auto kEndWait = std::chrono::seconds(10);
// After SIGKILL a process goes at once, unless it waits in the kernel.
constexpr auto kKillWait = std::chrono::seconds(5);
constexpr auto kEndPoll = std::chrono::milliseconds(50);

// A process of the group still exists (one that ended counts until its parent has collected it).
bool GroupLives(pid_t group) { return ::kill(-group, 0) == 0 || errno != ESRCH; }

// The process that listens on a Unix socket, asked of the kernel without a byte sent; false while
// nothing listens there.
bool Listener(const std::string& path, ucred& peer) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  socklen_t length = sizeof peer;
  const bool found = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
  ::close(fd);
  return found;
}

// The profile argument on a process's command line: empty without one, or when the process is not
// seen (another PID namespace).
std::string ProfileOf(pid_t pid) {
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  std::string cmdline;
  char chunk[4096];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) cmdline.append(chunk, static_cast<size_t>(got));
  ::close(fd);
  for (size_t at = 0; at < cmdline.size(); at += std::strlen(cmdline.c_str() + at) + 1) {
    const std::string arg = cmdline.c_str() + at;
    if (arg.rfind(OfficeProfilePipe::kProfileArg, 0) == 0) return arg;
  }
  return std::string();
}

}  // namespace

OfficeLauncher::OfficeLauncher(std::string soffice, std::vector<std::string> officeArgs, std::string socketFolder)
    : soffice_(std::move(soffice)), officeArgs_(std::move(officeArgs)), socketFolder_(std::move(socketFolder)) {}

OfficeLauncher::~OfficeLauncher() { Collect(); }

bool OfficeLauncher::UserOfficeRuns() const {
  std::string profile;
  for (const std::string& arg : officeArgs_) {
    if (arg.rfind(OfficeProfilePipe::kProfileArg, 0) == 0) profile = arg;
  }
  // The office of the start's profile answers on the pipe named after it, wherever it runs (a
  // sandbox's office shows no process); one seen on another profile would not take the start over,
  // nor would an unseen one on another pipe (another run's, in another PID namespace).
  const std::string own = OfficeProfilePipe::SingleInstancePipe(OfficeProfilePipe::ProfileUrl(officeArgs_));
  return AnyOffice([&](pid_t pid, const std::string& pipe) {
    return (!own.empty() && pipe == own) || (pid > 0 && ProfileOf(pid) == profile);
  });
}

bool OfficeLauncher::AnyOffice(const std::function<bool(pid_t, const std::string&)>& take) const {
  const std::string owner = "OSL_PIPE_" + std::to_string(::getuid()) + "_";
  const std::string prefix = owner + kSingleInstancePipe;
  DIR* folder = ::opendir(socketFolder_.c_str());
  if (folder == nullptr) return false;
  bool taken = false;
  while (dirent* entry = ::readdir(folder)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    ucred peer{};
    // A socket an office left when it died answers nobody; one another user made is no office of this user's.
    if (!Listener(socketFolder_ + "/" + entry->d_name, peer) || peer.uid != ::getuid()) continue;
    if ((taken = take(peer.pid, entry->d_name + owner.size()))) break;
  }
  ::closedir(folder);
  return taken;
}

bool OfficeLauncher::AskToListen(const std::string& pipe) {
  Collect();
  const std::string accept = "--accept=pipe,name=" + pipe + ";urp;";
  // No document of its own: with --impress the office (or the user's, which takes the start over)
  // opened an empty presentation, with the template dialog of a new profile, over the user's decks.
  std::vector<const char*> argv = {soffice_.c_str(), "--nologo", "--norestore", "--nodefault", accept.c_str()};
  for (const std::string& arg : officeArgs_) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, soffice_.c_str(), nullptr, &attributes, const_cast<char**>(argv.data()), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    LOG(WARNING) << "OfficeLauncher::AskToListen: " << soffice_ << " could not be started: " << std::strerror(spawned);
    return false;
  }
  groups_.push_back(pid);
  LOG(INFO) << "OfficeLauncher::AskToListen: asked the office to listen, pid " << pid;
  return true;
}

pid_t OfficeLauncher::OfficeGroup() const {
  pid_t found = 0;
  AnyOffice([this, &found](pid_t pid, const std::string&) {
    const pid_t group = pid > 0 ? ::getpgid(pid) : 0;
    if (group <= 0 || std::find(groups_.begin(), groups_.end(), group) == groups_.end()) return false;
    found = group;
    return true;
  });
  return found;
}

bool OfficeLauncher::StartedOfficeRuns() {
  Collect();
  return OfficeGroup() != 0;
}

void OfficeLauncher::EndStarted(bool keepOffice) {
  Collect();
  std::vector<pid_t> ending = groups_;
  if (keepOffice) ending.erase(std::remove(ending.begin(), ending.end(), OfficeGroup()), ending.end());
  if (ending.empty()) return;
  LOG(INFO) << "OfficeLauncher::EndStarted: ending what " << ending.size() << " starts of the office left";
  ending = Signal(std::move(ending), SIGTERM, kEndWait);
  if (ending.empty()) return;
  LOG(WARNING) << "OfficeLauncher::EndStarted: " << ending.size() << " process groups did not end; they are killed";
  for (pid_t group : Signal(std::move(ending), SIGKILL, kKillWait)) {
    LOG(WARNING) << "OfficeLauncher::EndStarted: process group " << group << " stays";
  }
}

std::vector<pid_t> OfficeLauncher::Signal(std::vector<pid_t> groups, int signal, std::chrono::milliseconds bound) {
  for (pid_t group : groups) ::kill(-group, signal);
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    Collect();
    groups.erase(std::remove_if(groups.begin(), groups.end(), [this](pid_t group) {
      return std::find(groups_.begin(), groups_.end(), group) == groups_.end();
    }), groups.end());
    if (groups.empty() || std::chrono::steady_clock::now() >= deadline) return groups;
    std::this_thread::sleep_for(kEndPoll);
  }
}

void OfficeLauncher::Collect() {
  std::vector<pid_t> living;
  for (pid_t group : groups_) {
    // The start itself, and the office's own process once it falls to this program (the nearest
    // reaper of a PID namespace) when the start ended before it.
    while (::waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    if (GroupLives(group)) living.push_back(group);
  }
  groups_ = std::move(living);
}

}  // namespace platform::automation
