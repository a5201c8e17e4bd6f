#pragma once

#include <string>

namespace platform {

enum class TaskRunLevel { LeastPrivilege, Highest };
// Log-on of any user, or the task's own registration (it runs once, at once).
enum class TaskTrigger { Logon, Registration };

// One scheduled task as the task store keeps it. A value type; any thread.
struct TaskDefinition {
  std::string author;
  std::string principalId;
  std::string logonType = "InteractiveToken";
  TaskRunLevel runLevel = TaskRunLevel::LeastPrivilege;
  TaskTrigger trigger = TaskTrigger::Logon;
  std::string triggerId;
  int delaySeconds = 0;        // log-on triggers only; 0 is none
  std::string actionPath;      // absolute path of the program
  std::string arguments;       // blank-separated words after the program
  bool startWhenAvailable = false;
  bool disallowStartIfOnBatteries = true;
};

}  // namespace platform
