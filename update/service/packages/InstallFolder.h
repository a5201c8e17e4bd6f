#pragma once

#include <string>

// Whether a folder may be an application's installation folder. A delta update copies that folder
// as root into a new folder beside it and runs scripts from it, so the root folder, the system's
// own folders and anything below the kernel's and the system's trees are refused whoever names
// them, under either of their names on a merged /usr (/lib and /usr/lib), and through a link that
// leads there. Any thread.
class InstallFolder {
 public:
  // Why `folder` cannot be an installation folder; empty when it can. It must be absolute and
  // lexically normal (no "." or ".." element, no doubled or trailing '/'); where it exists, the
  // folder it resolves to is held to the same.
  static std::string Fault(const std::string& folder);
};
