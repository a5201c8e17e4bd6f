#pragma once

#include <string>

// The installation repair program: run from a freshly installed version folder, it points
// "LatestVersion" at that folder, carries the machine's settings an earlier version kept in its
// own folder over, adds the programs' firewall rules, writes the installation's registry values,
// re-registers the launcher's log-on tasks and removes old versions. Each step runs whatever the
// one before it gave. Main thread.
class Mendex {
 public:
  // False when the launcher could not register the log-on tasks of this version (the package's
  // script then fails, rather than leave an installation that never starts at log-on).
  static bool Run();
  // Own folder / name when that exists, else empty.
  static std::string SiblingProgramPath(const std::string& name);
};
