#include "launcher/ScheduledTasks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/paths/KnownFolders.h"
#include "platform/tasks/TaskStore.h"

namespace {

// The maker's name in every task definition.
constexpr char kAuthor[] = "Tavix";

// Why a store operation failed, as the system words it and with its number in decimal; a task the
// store refused itself (a line break in a field) comes with no system error.
std::string Reason(int error) {
  return error == 0 ? std::string("refused") : std::string(std::strerror(error)) + " (" + std::to_string(error) + ")";
}

// The store's folder, made when missing; prints the failure.
bool ReachStore() {
  errno = 0;
  if (platform::KnownFolders::EnsureDirectory(platform::TaskStore::StoreFolder())) {
    return true;
  }
  const int code = errno != 0 ? errno : ENOTDIR;
  std::printf("Cannot get Root Folder pointer: %s", Reason(code).c_str());
  return false;
}

platform::TaskDefinition Definition(const std::string& path, platform::TaskRunLevel runLevel) {
  platform::TaskDefinition definition;
  definition.author = kAuthor;
  definition.principalId = "Principal1";
  definition.runLevel = runLevel;
  definition.triggerId = "Trigger1";
  definition.actionPath = path;
  definition.startWhenAvailable = true;
  definition.disallowStartIfOnBatteries = false;
  return definition;
}

// Deletes any task of that name and registers the definition in its place.
int Replace(const std::string& name, const platform::TaskDefinition& definition) {
  if (!ReachStore()) {
    return 1;
  }
  errno = 0;
  if (!platform::TaskStore::Delete(name)) {
    std::printf("Failed to delete a task definition: %s", Reason(errno).c_str());
  }
  errno = 0;
  if (!platform::TaskStore::Register(name, definition)) {
    std::printf("\nError saving the Task : %s", Reason(errno).c_str());
    return 1;
  }
  std::printf("\n Success! Task successfully registered. ");
  return 0;
}

}  // namespace

int ScheduledTasks::CreateLogonTask(const std::string& name, const std::string& path, const std::string& arguments,
                                    int delaySeconds, int runLevel) {
  platform::TaskDefinition definition = Definition(
      path, runLevel == kRunLevelHighest ? platform::TaskRunLevel::Highest : platform::TaskRunLevel::LeastPrivilege);
  definition.trigger = platform::TaskTrigger::Logon;
  definition.delaySeconds = delaySeconds > 0 ? delaySeconds : 0;
  definition.arguments = arguments;
  return Replace(name, definition);
}

int ScheduledTasks::CreateRegistrationTask(const std::string& name, const std::string& path) {
  platform::TaskDefinition definition = Definition(path, platform::TaskRunLevel::LeastPrivilege);
  definition.trigger = platform::TaskTrigger::Registration;
  return Replace(name, definition);
}

int ScheduledTasks::DeleteScheduledTask(const std::string& name) {
  if (!ReachStore()) {
    return 1;
  }
  platform::TaskStore::Delete(name);
  return 0;
}
