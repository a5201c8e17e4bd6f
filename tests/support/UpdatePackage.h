#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "core/utils/VersionMarker.h"

namespace corvane::test {

// An installer in `folder` that carries `version` and touches `mark` when it runs; its path.
inline std::string MakeUpdatePackage(const std::filesystem::path& folder, const std::string& version,
                                     const std::string& mark) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  const std::string path = (folder / "package.deb").string();
  std::ofstream script(path, std::ios::binary);
  script << "#!/bin/sh\ntouch '" << mark << "'\nexit 0\n# " << CORVANE_VERSION_MARKER_PREFIX << version << '\0'
         << "\n";
  script.close();
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return path;
}

}  // namespace corvane::test
