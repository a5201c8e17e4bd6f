#include "platform/process/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <chrono>
#include <thread>

#include "platform/log/Log.h"

extern char** environ;

namespace platform {
namespace {

void CloseAll(const std::vector<int>& descriptors) {
  for (const int descriptor : descriptors) {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
  }
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text of `base`/`file` up to the first `separator`; empty when it cannot be read. Read through
// a bare descriptor rather than a stream: out of descriptors, the open fails (errno EMFILE or
// ENFILE, which TryList looks for) before anything else runs, whereas in the sanitized build a
// stream's first type check takes a pipe of the sanitizer's own and, with no descriptor left,
// reports undefined behaviour where there is none.
std::string ProcField(const std::string& base, const char* file, char separator) {
  const int fd = ::open((base + "/" + file).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::string();
  }
  std::string text;
  char buffer[512];
  ssize_t got = 0;
  while (text.find(separator) == std::string::npos && (got = ::read(fd, buffer, sizeof(buffer))) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return text.substr(0, text.find(separator));
}

// The executable's name: from the /proc link when we may read it, else from argv[0], else the
// kernel's (possibly shortened) command name.
std::string ExecutableName(const std::string& pidText) {
  const std::string base = "/proc/" + pidText;
  char target[4096];
  const ssize_t length = ::readlink((base + "/exe").c_str(), target, sizeof(target) - 1);
  if (length > 0) {
    std::string path(target, static_cast<size_t>(length));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
      path.resize(path.size() - deleted.size());
    }
    return BaseName(path);
  }
  const std::string argv0 = ProcField(base, "cmdline", '\0');
  if (!argv0.empty()) {
    return BaseName(argv0);
  }
  return ProcField(base, "comm", '\n');
}

std::string WithoutExe(const std::string& name) {
  if (name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0) {
    return name.substr(0, name.size() - 4);
  }
  return name;
}

// Whether `entry` ("NAME=value") sets a name that one of `environment` sets.
bool NamedIn(const std::vector<std::string>& environment, const char* entry) {
  const char* equals = std::strchr(entry, '=');
  const size_t length = equals == nullptr ? std::strlen(entry) : static_cast<size_t>(equals - entry);
  for (const std::string& given : environment) {
    if (given.size() > length && given[length] == '=' && given.compare(0, length, entry, length) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<ProcessEntry> Process::List() {
  std::vector<ProcessEntry> entries;
  TryList(entries);
  return entries;
}

bool Process::TryList(std::vector<ProcessEntry>& entries) {
  entries.clear();
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) {
    return false;
  }
  bool complete = true;
  while (const dirent* entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    errno = 0;
    std::string exe = ExecutableName(name);
    if (!exe.empty()) {
      struct stat info {};
      // The kernel gives a process's /proc folder to the user the process runs as.
      const uid_t owner = ::stat(("/proc/" + name).c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
      entries.push_back({static_cast<uint32_t>(std::stoul(name)), std::move(exe), owner});
    } else if (errno == EMFILE || errno == ENFILE) {
      complete = false;  // the process may be the one looked for
    }
  }
  ::closedir(proc);
  return complete;
}

bool Process::Start(const std::string& program, const std::vector<std::string>& arguments, pid_t& pid) {
  return Start(program, arguments, {}, pid);
}

bool Process::Start(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, pid_t& pid) {
  return Spawn(program, arguments, environment, std::string(), Detach::kNone, pid);
}

bool Process::StartInGroup(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& workingDirectory, pid_t& pid) {
  return Spawn(program, arguments, {}, workingDirectory, Detach::kGroup, pid);
}

bool Process::StartDaemon(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingDirectory, pid_t& pid) {
  return Spawn(program, arguments, {}, workingDirectory, Detach::kDaemon, pid);
}

bool Process::StartInGroupWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment, int output, pid_t& pid) {
  return Spawn(program, arguments, environment, std::string(), Detach::kGroup, pid, output);
}

bool Process::StartWithDescriptors(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::vector<int>& descriptors, pid_t& pid, bool ownGroup) {
  return Spawn(program, arguments, {}, std::string(), ownGroup ? Detach::kGroup : Detach::kNone, pid, -1,
               &descriptors);
}

bool Process::Spawn(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& workingDirectory,
                    Detach detach, pid_t& pid, int output, const std::vector<int>* descriptors) {
  if (program.empty() || program[0] != '/') {
    CLOG(ERROR) << "refused to start a program without an absolute path: " << program;
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!NamedIn(environment, *entry)) {
      envp.push_back(*entry);
    }
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Each descriptor to hand on, first moved above the numbers they go to, so that none is
  // overwritten before it is handed on; closed here once the program has them.
  std::vector<int> handed;
  if (descriptors != nullptr) {
    const int count = static_cast<int>(descriptors->size());
    for (int i = 0; i < count; ++i) {
      const int source = (*descriptors)[i];
      const int high = source < 0 ? -1 : ::fcntl(source, F_DUPFD_CLOEXEC, count);
      if (source >= 0 && high < 0) {
        CLOG(WARNING) << "cannot hand descriptor " << source << " to " << program << ": " << std::strerror(errno);
        CloseAll(handed);
        posix_spawn_file_actions_destroy(&actions);
        return false;
      }
      handed.push_back(high);
      if (high < 0) {
        posix_spawn_file_actions_addopen(&actions, i, "/dev/null", O_RDWR, 0);
      } else {
        posix_spawn_file_actions_adddup2(&actions, high, i);
      }
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, count);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (detach == Detach::kDaemon) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  } else if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
  }
  if (!workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (detach == Detach::kGroup) {
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  } else if (detach == Detach::kDaemon) {
    flags |= POSIX_SPAWN_SETSID;
  }
  posix_spawnattr_setflags(&attributes, flags);
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  CloseAll(handed);
  if (error != 0) {
    CLOG(WARNING) << "cannot start " << program << ", error " << error;
    return false;
  }
  return true;
}

Process::WaitResult Process::Wait(pid_t pid, long timeoutMs, int& exitCode) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
    if (done == pid) {
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return WaitResult::kExited;
    }
    if (done < 0 && errno != EINTR) {
      return WaitResult::kFailed;
    }
    if (done == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        return WaitResult::kTimedOut;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
  }
}

bool Process::Kill(uint32_t pid, int signal) {
  return pid != 0 && ::kill(static_cast<pid_t>(pid), signal) == 0;
}

bool Process::KillGroup(pid_t leader, int signal) { return leader > 0 && ::kill(-leader, signal) == 0; }

bool Process::SameExecutableName(const std::string& a, const std::string& b) {
  const std::string left = WithoutExe(a);
  const std::string right = WithoutExe(b);
  return !left.empty() && left.size() == right.size() && ::strcasecmp(left.c_str(), right.c_str()) == 0;
}

bool Process::ReplaceSelf(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  // What this process held (its sockets, the locks that say a copy runs) must not outlive it in
  // the program that follows: descriptors opened without close-on-exec would.
  ::close_range(STDERR_FILENO + 1, UINT_MAX, 0);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
      action.sa_handler = SIG_DFL;
      ::sigaction(signal, &action, nullptr);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
  ::execv(program.c_str(), argv.data());
  CLOG(ERROR) << "cannot run " << program << ": " << std::strerror(errno);
  return false;
}

}  // namespace platform
