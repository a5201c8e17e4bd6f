#pragma once

#include <string>

// The program's settings. Not built yet: every operation logs "not available".
// Reached through Singleton<ApplicationSetting>::Instance; any thread.
class ApplicationSetting {
 public:
  // The PC's guid; empty while the settings are not available.
  std::string GetGuid();
};
