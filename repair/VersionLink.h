#pragma once

#include <string>

// The installation root's "LatestVersion": a relative symbolic link to the newest version folder's
// name. Stateless; main thread.
class VersionLink {
 public:
  // Points the link at `versionFolderName`: a new link made beside it is renamed over the old one,
  // so the name always resolves. A "LatestVersion" that is not a link (a real folder) stays as it
  // is and the refusal is logged.
  static bool ReplaceLatestVersionLink(const std::string& installRoot, const std::string& versionFolderName);
};
