#pragma once

#include <string>

// The record an administrator's installation makes, as root, of an application it installed: its
// key, installed version, installation folder, name and platform, with Owner.RegisteredBy 0, and for
// a Linux application the Debian package it was installed from (Owner.DebianPackage), the only
// package the service will install for it (InstallCheck). From
// then on the record is root's (RecordOwner): no user's request changes it or takes it, and every
// user's query of the application is checked against it. A record another user filled before is
// replaced whole; one that was root's keeps what the update cycle and the administrator wrote
// (the offered version, its digest, an upper service). "VeskUpdate -register" runs it for the user
// who owns the service's folders only. Any thread.
class AppRegistration {
 public:
  // Why the registration was refused (nothing written); empty when the record was written.
  // `debianPackage`: a Debian package name for "Linux", empty for "Windows".
  static std::string Register(const std::string& appKey, const std::string& version, const std::string& installDir,
                              const std::string& appName, const std::string& platform,
                              const std::string& debianPackage = std::string());
};
