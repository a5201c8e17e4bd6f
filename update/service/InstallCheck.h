#pragma once

#include <string>

// What must hold before the service runs, as root, what a package brings (an installer, a delta's
// scripts): with a package key set, the package's signature kept beside it holds, whenever and from
// wherever the package came, so a package fetched before the key was set runs no more; and the
// package is no older than the installed version, so a genuinely signed old package cannot take an
// application back. Any thread.
class InstallCheck {
 public:
  // With PackageKeyFile set, the signature kept beside the package at `path` holds for that key;
  // true without a key. Refusals are logged.
  static bool SignatureHolds(const std::string& path);
  // Owner.Version of `configFile` is not older than Owner.VersionBak, the installed version (an
  // unknown installed version refuses nothing). Refusals are logged.
  static bool IsNoDowngrade(const std::string& configFile);
  // Both, for the package at `path` of the record `configFile`.
  static bool MayInstall(const std::string& configFile, const std::string& path);
};
