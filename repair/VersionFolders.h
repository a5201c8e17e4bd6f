#pragma once

#include <map>
#include <string>

#include "core/utils/ParsedVersion.h"

// The version folders ("Corvane_a.b.c.d") directly below an installation root. Stateless; main
// thread.
class VersionFolders {
 public:
  // Real folders only, by their four numbers (of equal numbers the first found): a link or file of
  // such a name and a version with a number beyond the int range are left out, with a log line.
  // Empty when the root cannot be listed whole.
  static std::map<ParsedVersion, std::string> List(const std::string& installRoot);
};
