#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// A Debian package file (.deb) and its installation through the system's package manager: what an
// update of a Debian system is, where other systems start an installer. Stateless; any thread.
class DebianPackage {
 public:
  // How long an installation may take (its downloads of new dependencies included).
  static constexpr std::chrono::minutes kInstallLimit{30};

  // True for a file whose name ends in ".deb" and that is a Debian package archive.
  static bool IsPackageFile(const std::string& path);
  // The package's own version (its control's Version, read with /usr/bin/dpkg-deb); empty when it
  // cannot be read.
  static std::string Version(const std::string& path);
  // Installs the package file with apt-get (a system tool, platform::SystemTool): without
  // questions, keeping configuration files an administrator changed, without recommended packages,
  // waiting for another installation's lock. `environment` ("NAME=value") is added to apt-get's and
  // so to the package's scripts'. Every line the installation writes goes to the log. True when it
  // ended with success within `limit`; one still running then is ended with all it started.
  static bool Install(const std::string& path, const std::vector<std::string>& environment,
                      std::chrono::milliseconds limit = kInstallLimit);
};

}  // namespace platform
