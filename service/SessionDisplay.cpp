#include "service/SessionDisplay.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/log/Log.h"

namespace {

constexpr std::size_t kEnvironmentLimit = 256 * 1024;
constexpr off_t kAuthorityLimit = 64 * 1024;
constexpr char kAuthorityCopy[] = "/Xauthority";

// Reads at most `limit` bytes of the open file.
std::string ReadAll(int fd, std::size_t limit) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; text.size() < limit && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// The environment of `pid` when the process runs as `user` (also after it was read: a number the
// kernel gave to another user's process meanwhile yields nothing).
std::map<std::string, std::string> EnvironmentOf(pid_t pid, uid_t user) {
  std::map<std::string, std::string> variables;
  if (pid <= 0) {
    return variables;
  }
  const std::string folder = "/proc/" + std::to_string(pid);
  const int fd = ::open((folder + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return variables;
  }
  const std::string text = ReadAll(fd, kEnvironmentLimit);
  ::close(fd);
  struct stat owner {};
  if (::stat(folder.c_str(), &owner) != 0 || owner.st_uid != user) {
    return variables;
  }
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\0', at), text.size());
    const std::string entry = text.substr(at, end - at);
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos) {
      variables.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    }
    at = end + 1;
  }
  return variables;
}

std::string HomeOf(uid_t user) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  return ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
                 found->pw_dir != nullptr
             ? found->pw_dir
             : "";
}

// The file at `path` opened for reading when it is a plain file of `user`'s own, -1 otherwise. Its
// name is first only looked up, without following a link and without opening what it names: root
// opening a device (a terminal, a tape) has effects of its own. Only the very file that was looked
// at is then opened, through its descriptor.
int OpenUsersPlainFile(const std::string& path, uid_t user) {
  const int found = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (found < 0) {
    return -1;
  }
  struct stat info {};
  int fd = -1;
  if (::fstat(found, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == user && info.st_size <= kAuthorityLimit) {
    const std::string self = "/proc/self/fd/" + std::to_string(found);
    fd = ::open(self.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  ::close(found);
  struct stat opened {};
  if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

// The user's authority file, when it is a plain file of the user's own (never a link, never a file
// of root's or another user's that the user merely named, never a device), copied into root's
// folder. The path of the copy, or empty.
std::string CopyAuthority(const std::string& path, uid_t user, const std::string& folder) {
  if (path.empty() || path[0] != '/') {
    return std::string();
  }
  const int fd = OpenUsersPlainFile(path, user);
  if (fd < 0) {
    return std::string();
  }
  const std::string cookie = ReadAll(fd, static_cast<std::size_t>(kAuthorityLimit));
  ::close(fd);
  struct stat place {};
  if (cookie.empty() || ::lstat(folder.c_str(), &place) != 0 || !S_ISDIR(place.st_mode) || place.st_uid != 0 ||
      (place.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::string();
  }
  const std::string copy = folder + kAuthorityCopy;
  ::unlink(copy.c_str());
  const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    return std::string();
  }
  const bool written = ::write(out, cookie.data(), cookie.size()) == static_cast<ssize_t>(cookie.size());
  ::close(out);
  return written ? copy : std::string();
}

}  // namespace

bool SessionDisplay::IsLocalDisplay(const std::string& display) {
  // ":" then the display's number, then maybe "." and the screen's.
  const std::size_t dot = display.find('.');
  const std::string number = display.substr(std::min<std::size_t>(1, display.size()), dot == std::string::npos ? std::string::npos : dot - 1);
  const std::string screen = dot == std::string::npos ? "0" : display.substr(dot + 1);
  const auto digits = [](const std::string& text, std::size_t most) {
    return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string::npos;
  };
  return !display.empty() && display[0] == ':' && digits(number, 5) && digits(screen, 3);
}

void SessionDisplay::Use(pid_t waker, uid_t user, const std::string& sessionDisplay, bool textConsole,
                         const std::string& folder) {
  std::map<std::string, std::string> environment = EnvironmentOf(waker, user);
  // The session's own display as logind knows it; the waking program's only where logind names none
  // for a graphical session.
  const std::string display = IsLocalDisplay(sessionDisplay)                         ? sessionDisplay
                              : !textConsole && IsLocalDisplay(environment["DISPLAY"]) ? environment["DISPLAY"]
                                                                                       : std::string();
  if (display.empty()) {
    ::unsetenv("DISPLAY");
    CLOG(WARNING) << ">> no display of the session is known: input and message boxes wait for one";
  } else {
    ::setenv("DISPLAY", display.c_str(), 1);
  }
  const std::string named = environment.count("XAUTHORITY") != 0 ? environment["XAUTHORITY"] : HomeOf(user) + "/.Xauthority";
  const std::string copy = CopyAuthority(named, user, folder);
  if (copy.empty()) {
    ::unsetenv("XAUTHORITY");
  } else {
    ::setenv("XAUTHORITY", copy.c_str(), 1);
  }
  CLOG(INFO) << ">> display " << (display.empty() ? "(none)" : display) << " of uid " << user << ", X authority "
             << (copy.empty() ? "none" : "taken from " + named);
}
