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
  // scripts, and for whatever file a Linux record (Owner.Platform) or one that names a Debian package
  // (Owner.DebianPackage) is offered: the record is root's own registration
  // (RecordOwner::IsRegisteredByRoot), and the file is, as DebianPackage::IsLaterPackageOf checks it,
  // a package dpkg takes, for this machine, the one the record names, at exactly the offered version
  // (Owner.Version), later than the version installed now and than Owner.VersionBak. So neither a user
  // who registered a key nor an upper service or cloud that names a package can have another
  // package, an older one or anything but a package installed, however it is signed. True for any
  // other record's file that is no Debian package. Refusals are logged.
  static bool IsTheRecordsDebianPackage(const std::string& configFile, const std::string& path);
  // All three, for the package at `path` of the record `configFile`: the signature before anything
  // is read from inside the package. The one check of what may be installed, wherever the service
  // offers, installs at once or installs on a confirm.
  static bool MayInstall(const std::string& configFile, const std::string& path);
  // MayInstall; a file that fails it is removed (with its kept signature), so that it is kept as
  // a package for no one and offered to no one.
  static bool KeepIfInstallable(const std::string& configFile, const std::string& path);
};
