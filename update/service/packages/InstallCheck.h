#pragma once

#include <string>

// What must hold before the service runs, as root, what a package brings (an installer, a delta's
// scripts): with a package key set, the package's signature kept beside it holds, whenever and from
// wherever the package came, so a package fetched before the key was set runs no more; and the
// package is no older than the installed version, so a genuinely signed old package cannot take an
// application back; and a Debian package is what the record names (IsTheRecordsDebianPackage).
// Any thread.
class InstallCheck {
 public:
  // With PackageKeyFile set, the signature kept beside the package at `path` holds for that key;
  // true without a key. Refusals are logged.
  static bool SignatureHolds(const std::string& path);
  // Owner.Version of `configFile` is not older than Owner.VersionBak, the installed version (an
  // unknown installed version refuses nothing). Refusals are logged.
  static bool IsNoDowngrade(const std::string& configFile);
  // For a Debian package, which the package manager installs as root with its dependencies and
  // scripts: the record is root's own registration (RecordOwner::IsRegisteredByRoot), and the
  // package, as its control says from inside the file, is the one the record names
  // (Owner.DebianPackage), at exactly the offered version (Owner.Version), later than the version
  // installed now (Debian's order, for the installed package and for Owner.VersionBak). So neither a
  // user who registered a key nor an upper service or cloud that names a package can have another
  // package, or an older one, installed. A Linux record (Owner.Platform) or one that names a Debian
  // package installs a Debian package and nothing else: any other file is refused however it is
  // signed. True for anything else. Refusals are logged.
  static bool IsTheRecordsDebianPackage(const std::string& configFile, const std::string& path);
  // All three, for the package at `path` of the record `configFile`: the signature before anything
  // is read from inside the package.
  static bool MayInstall(const std::string& configFile, const std::string& path);
};
