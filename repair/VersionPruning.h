#pragma once

#include <string>

// Removes all but the three newest version folders ("Corvane_a.b.c.d") of the installation root,
// with their firewall rules. Stateless; main thread.
class VersionPruning {
 public:
  // Only real folders directly below the root count; a link or file of such a name and a version
  // with a number beyond the int range are left alone. `ownFolderName`, the running version's
  // folder, is never removed.
  static void PruneOldVersions(const std::string& installRoot, const std::string& ownFolderName);
};
