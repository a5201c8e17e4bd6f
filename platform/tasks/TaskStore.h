#pragma once

#include <string>

#include "platform/tasks/TaskDefinition.h"

namespace platform {

// The machine's scheduled tasks, one record per task under the machine root
// ($CORVANE_SYSTEM_ROOT/tasks/<name>.task, an INI file with the section [Task]). A log-on task
// also gets an XDG autostart entry (AutostartEntry) that the desktop runs at log-on; a
// registration task runs its action at once as the desktop user, never as root. Any thread.
class TaskStore {
 public:
  static std::string StoreFolder();
  // Replaces a task of that name. False, with the reason logged, for a name that cannot be a file
  // name, an empty or relative action path, a field with a line break, or a store that cannot
  // be written; a refused task leaves the one registered before it as it was.
  static bool Register(const std::string& name, const TaskDefinition& definition);
  // Removes the record and its autostart entry; true also when there was none.
  static bool Delete(const std::string& name);
  // False when the task is missing or its record cannot be read.
  static bool Read(const std::string& name, TaskDefinition& definition);
};

}  // namespace platform
