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

  // True for a file whose name ends in ".deb" and that is a Debian package archive as dpkg takes
  // it: the members debian-binary, control.tar and data.tar (each compressed or not) in that order
  // and nothing else, so that no tool reads another control than the one checked.
  static bool IsPackageFile(const std::string& path);
  // The package's own version (its control's Version, read with /usr/bin/dpkg-deb); empty when it
  // cannot be read.
  static std::string Version(const std::string& path);
  // The package's control fields Package and Version; false when the file is no package, either
  // field cannot be read, or it is built for another architecture than this machine's (dpkg's) or
  // "all".
  static bool Fields(const std::string& path, std::string& package, std::string& version);
  // The one check of a package file before it is installed: a package file dpkg takes
  // (IsPackageFile), built for this machine (Fields), of the package `package`, at `version` when
  // one is given, and later than the version of `package` installed now and than each of `before`
  // that is set. False, with why in `refusal`, otherwise.
  static bool IsLaterPackageOf(const std::string& path, const std::string& package, const std::string& version,
                               const std::vector<std::string>& before, std::string& refusal);
  // A Debian package name: lower-case letters, digits, "+", "-" and ".", at least two, starting
  // with a letter or digit.
  static bool IsPackageName(const std::string& name);
  // The version of `package` installed on this machine (dpkg-query, a system tool); empty when it is
  // not installed or cannot be asked.
  static std::string InstalledVersion(const std::string& package);
  // The package the file at `path` was installed from (dpkg-query --search, a system tool); empty
  // when none, or more than one, owns it or dpkg cannot be asked.
  static std::string OwnerOf(const std::string& path);
  // `a` is a later version than `b` in Debian's order (dpkg --compare-versions, a system tool);
  // false when either is no version or dpkg cannot be asked.
  static bool IsLater(const std::string& a, const std::string& b);
  // Installs the package file with apt-get (a system tool, platform::SystemTool): without
  // questions, keeping configuration files an administrator changed, without recommended packages,
  // waiting for another installation's lock, and refusing to remove or downgrade any package (the
  // package's dependencies may not take another one away). `environment` ("NAME=value") is added to
  // apt-get's and so to the package's scripts'. Every line the installation writes goes to the log.
  // True when it ended with success within `limit`; one still running then is ended with all it
  // started.
  static bool Install(const std::string& path, const std::vector<std::string>& environment,
                      std::chrono::milliseconds limit = kInstallLimit);
};

}  // namespace platform
