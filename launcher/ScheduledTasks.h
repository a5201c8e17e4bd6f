#pragma once

#include <string>

// The launcher's tasks in the machine's task store, each step's failure printed to standard output.
// Results: 0 on success, 1 on failure. Stateless; any thread.
class ScheduledTasks {
 public:
  static constexpr int kRunLevelHighest = 2;
  static constexpr int kRunLevelLimited = 0;

  // A log-on task that replaces any of that name; the delay applies after log-on.
  static int CreateLogonTask(const std::string& name, const std::string& path, const std::string& arguments,
                             int delaySeconds, int runLevel);
  // A task that runs once as soon as it is registered, as the desktop user.
  static int CreateRegistrationTask(const std::string& name, const std::string& path);
  // 0 once the store was reached, whether or not there was a task to delete.
  static int DeleteScheduledTask(const std::string& name);
};
