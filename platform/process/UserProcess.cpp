#include "platform/process/UserProcess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/log/Log.h"

namespace platform {
namespace {

struct Account {
  std::string name;
  std::string home;
  gid_t gid = 0;
};

bool LookUp(uid_t uid, Account& account) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return false;
  }
  account.name = entry.pw_name;
  account.home = entry.pw_dir != nullptr ? entry.pw_dir : "";
  account.gid = entry.pw_gid;
  return true;
}

// In the child: the user's supplementary groups, group and user id, in that order (the user id last,
// as it takes the right to change the others); false when any of them did not take.
bool DropTo(uid_t uid, const Account& account) {
  if (::geteuid() == uid) {
    return true;
  }
  if (::initgroups(account.name.c_str(), account.gid) != 0 || ::setgid(account.gid) != 0 || ::setuid(uid) != 0) {
    return false;
  }
  return ::getuid() == uid && ::geteuid() == uid && ::getegid() == account.gid && ::setuid(0) != 0;
}

bool WaitChild(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool UserProcess::Run(uid_t uid, const std::function<bool()>& work) {
  Account account;
  if (!LookUp(uid, account)) {
    CLOG(WARNING) << "no account for user id " << uid;
    return false;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    CLOG(WARNING) << "cannot fork, errno " << errno;
    return false;
  }
  if (pid == 0) {
    ::_exit(DropTo(uid, account) && work() ? 0 : 1);
  }
  int status = 0;
  const bool ok = WaitChild(pid, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) {
    CLOG(WARNING) << "the work as user " << account.name << " failed, status " << status;
  }
  return ok;
}

bool UserProcess::Start(uid_t uid, const std::string& program, const std::vector<std::string>& arguments,
                        pid_t& pid) {
  Account account;
  if (program.empty() || program[0] != '/' || !LookUp(uid, account)) {
    CLOG(WARNING) << "cannot start " << program << " as user id " << uid;
    return false;
  }
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);
  pid = ::fork();
  if (pid < 0) {
    CLOG(WARNING) << "cannot fork, errno " << errno;
    return false;
  }
  if (pid == 0) {
    if (!DropTo(uid, account) || ::setenv("HOME", account.home.c_str(), 1) != 0 ||
        ::setenv("USER", account.name.c_str(), 1) != 0 || ::setenv("LOGNAME", account.name.c_str(), 1) != 0) {
      ::_exit(127);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return true;
}

std::string UserProcess::Home(uid_t uid) {
  Account account;
  return LookUp(uid, account) ? account.home : std::string();
}

}  // namespace platform
