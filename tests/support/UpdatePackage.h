#pragma once

#include <cstdlib>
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

// The Debian package `package` at `version` in `folder` as the release builds it (dpkg-deb, for any
// architecture), named package.deb; its path, empty when it could not be built.
inline std::string MakeDebianPackage(const std::filesystem::path& folder, const std::string& package,
                                     const std::string& version) {
  namespace fs = std::filesystem;
  const fs::path tree = folder / ".包树";
  fs::remove_all(tree);
  fs::create_directories(tree / "DEBIAN");
  std::ofstream(tree / "DEBIAN" / "control") << "Package: " << package << "\nVersion: " << version
                                             << "\nArchitecture: all\nMaintainer: T <t@t.invalid>\nDescription: t\n";
  const std::string path = (folder / "package.deb").string();
  const bool built = std::system(("dpkg-deb --build --root-owner-group '" + tree.string() + "' '" + path +
                                  "' >/dev/null 2>&1").c_str()) == 0;
  fs::remove_all(tree);
  return built ? path : std::string();
}

}  // namespace corvane::test
