#pragma once

#include <sys/types.h>

#include <string>

// Which local user an application's record belongs to. Every local user with a session can reach
// the endpoints and read every key, so a record is tied to the user whose request first filled it
// (Owner.RegisteredBy), or to root when the administrator's installation registered it
// (AppRegistration); only that user and root may change it afterwards. A record filled before
// users were recorded (or by the service itself) is root's. Any thread.
class RecordOwner {
 public:
  static constexpr char kKey[] = "RegisteredBy";

  // Root, who alone sets what places files and scripts: installation folder, name, upper service.
  static bool IsPrivileged(uid_t peer);
  // `peer` may change the record of `configFile`: privileged, the user recorded there, or any user
  // while the record is still empty.
  static bool MayChange(const std::string& configFile, uid_t peer);
  // The record is root's: registered by root, or filled before users were recorded. An
  // application the administrator installed is every user's to ask about, but no user's to change.
  static bool IsRootRecord(const std::string& configFile);
  // Root itself registered the record (Owner.RegisteredBy 0): the administrator's installation, or
  // a request of root's. Only such a record has a package installed through the package manager.
  static bool IsRegisteredByRoot(const std::string& configFile);
  // Takes out the records of users that no account has any more, with their downloads: their
  // places come free, and an account later given the same uid inherits nothing. Only where the
  // account database answers from this machine alone (every "passwd" source of `nsswitch` is files,
  // compat or systemd) and said so, not on a failed lookup: a directory service that cannot be
  // reached says "no such account" too, and the log says which sources kept the records. At the
  // daily pass, before its cycles.
  static void ForgetGoneOwners(const std::string& nsswitch = "/etc/nsswitch.conf");
};
