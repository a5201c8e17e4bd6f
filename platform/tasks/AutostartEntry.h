#pragma once

#include <string>
#include <vector>

#include "platform/tasks/TaskDefinition.h"

namespace platform {

// The XDG autostart entry that stands for a log-on task: "<name>.desktop" in the first folder of
// $XDG_CONFIG_DIRS (default /etc/xdg) + "/autostart", which every desktop session starts at log-on.
// The highest run level goes through the elevation command; the delay is
// X-GNOME-Autostart-Delay, which desktops other than GNOME ignore. Any thread.
class AutostartEntry {
 public:
  static std::string Folder();
  static std::string PathFor(const std::string& taskName);
  // Writes the entry through a temporary file renamed over it.
  static bool Write(const std::string& taskName, const TaskDefinition& definition);
  // True also when there was none.
  static bool Remove(const std::string& taskName);
  // The Exec value for `argv` by the Desktop Entry rules: reserved characters quoted, "%" doubled,
  // and the value's own escapes applied. Control characters cannot be written; empty for them.
  static std::string ExecValue(const std::vector<std::string>& argv);
};

}  // namespace platform
