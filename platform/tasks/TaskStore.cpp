#include "platform/tasks/TaskStore.h"

#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/paths/SafePath.h"
#include "platform/process/Process.h"
#include "platform/process/UserProcess.h"
#include "platform/shellexec/DesktopUser.h"
#include "platform/tasks/AutostartEntry.h"
#include "platform/tasks/IniRecord.h"

namespace platform {
namespace {

constexpr char kSection[] = "Task";
constexpr size_t kLongestName = 200;

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// A name that is one file name of its own: not empty, no separator, no control character.
bool UsableName(const std::string& name) {
  if (name.size() > kLongestName || !SafePath::IsPlainName(name)) {
    return false;
  }
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return false;
    }
  }
  return true;
}

std::string RecordPath(const std::string& name) { return TaskStore::StoreFolder() + "/" + name + ".task"; }

IniRecord::Fields Fields(const TaskDefinition& d) {
  const bool logon = d.trigger == TaskTrigger::Logon;
  return {{"Author", d.author},
          {"PrincipalId", d.principalId},
          {"LogonType", d.logonType},
          {"RunLevel", d.runLevel == TaskRunLevel::Highest ? "Highest" : "LeastPrivilege"},
          {"TriggerType", logon ? "Logon" : "Registration"},
          {"TriggerId", d.triggerId},
          {"Delay", logon && d.delaySeconds > 0 ? "PT" + std::to_string(d.delaySeconds) + "S" : ""},
          {"ActionPath", d.actionPath},
          {"Arguments", d.arguments},
          {"StartWhenAvailable", d.startWhenAvailable ? "1" : "0"},
          {"DisallowStartIfOnBatteries", d.disallowStartIfOnBatteries ? "1" : "0"}};
}

void ReapWhenDone(pid_t pid) {
  std::thread([pid] {
    int exitCode = 0;
    Process::Wait(pid, -1, exitCode);
  }).detach();
}

// What the scheduler does when a registration task is registered: its action runs once, at once,
// in the desktop user's session with that user's own rights.
void RunAsDesktopUser(const std::string& name, const TaskDefinition& definition) {
  const uid_t user = DesktopUser::Id();
  if (user == 0) {
    CLOG(WARNING) << "the task " << name << " runs as the desktop user, and root is none: not run";
    return;
  }
  std::vector<std::string> arguments;
  std::istringstream words(definition.arguments);
  for (std::string word; words >> word;) {
    arguments.push_back(word);
  }
  pid_t pid = 0;
  const bool started = user == ::geteuid() ? Process::Start(definition.actionPath, arguments, pid)
                                           : UserProcess::Start(user, definition.actionPath, arguments, pid);
  CLOG(INFO) << "task " << name << ": " << definition.actionPath << (started ? " started" : " did not start")
             << " as user " << user;
  if (started) {
    ReapWhenDone(pid);
  }
}

}  // namespace

std::string TaskStore::StoreFolder() { return KnownFolders::SystemRoot() + "/tasks"; }

bool TaskStore::Register(const std::string& name, const TaskDefinition& definition) {
  if (!UsableName(name)) {
    CLOG(WARNING) << "not a task name: \"" << name << "\"";
    return false;
  }
  if (definition.actionPath.empty() || definition.actionPath[0] != '/') {
    CLOG(WARNING) << "the task " << name << " has no absolute action path: \"" << definition.actionPath << "\"";
    return false;
  }
  for (const auto& field : Fields(definition)) {
    if (HasLineBreak(field.second)) {
      CLOG(WARNING) << "the task " << name << " has a line break in " << field.first;
      return false;
    }
  }
  const bool logon = definition.trigger == TaskTrigger::Logon;
  if (logon && !AutostartEntry::Write(name, definition)) {
    return false;
  }
  if (!KnownFolders::EnsureDirectory(StoreFolder()) || !IniRecord::Replace(RecordPath(name), kSection, Fields(definition))) {
    CLOG(WARNING) << "cannot write the task " << name << " into " << StoreFolder() << ", errno " << errno;
    if (logon) {
      AutostartEntry::Remove(name);
    }
    return false;
  }
  if (!logon) {
    AutostartEntry::Remove(name);
    RunAsDesktopUser(name, definition);
  }
  CLOG(INFO) << "task " << name << " registered: " << definition.actionPath << " " << definition.arguments;
  return true;
}

bool TaskStore::Delete(const std::string& name) {
  if (!UsableName(name)) {
    CLOG(WARNING) << "not a task name: \"" << name << "\"";
    return false;
  }
  const std::string path = RecordPath(name);
  const bool removed = ::unlink(path.c_str()) == 0 || errno == ENOENT;
  if (!removed) {
    CLOG(WARNING) << "cannot remove " << path << ", errno " << errno;
  }
  return AutostartEntry::Remove(name) && removed;
}

bool TaskStore::Read(const std::string& name, TaskDefinition& definition) {
  if (!UsableName(name)) {
    return false;
  }
  const std::string path = RecordPath(name);
  std::string value;
  auto get = [&](const char* key) { return IniFile::ReadString(path, kSection, key, value) ? value : std::string(); };
  if (!IniFile::ReadString(path, kSection, "ActionPath", value)) {
    return false;
  }
  TaskDefinition read;
  read.author = get("Author");
  read.principalId = get("PrincipalId");
  read.logonType = get("LogonType");
  read.runLevel = get("RunLevel") == "Highest" ? TaskRunLevel::Highest : TaskRunLevel::LeastPrivilege;
  read.trigger = get("TriggerType") == "Registration" ? TaskTrigger::Registration : TaskTrigger::Logon;
  read.triggerId = get("TriggerId");
  const std::string delay = get("Delay");
  read.delaySeconds = delay.size() > 3 ? std::atoi(delay.c_str() + 2) : 0;
  read.actionPath = get("ActionPath");
  read.arguments = get("Arguments");
  read.startWhenAvailable = get("StartWhenAvailable") == "1";
  read.disallowStartIfOnBatteries = get("DisallowStartIfOnBatteries") == "1";
  definition = read;
  return true;
}

}  // namespace platform
