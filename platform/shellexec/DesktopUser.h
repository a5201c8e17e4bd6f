#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// The user at the desktop that a program started through the elevation command serves. Root runs
// it on behalf of the user who asked for the elevation (pkexec sets PKEXEC_UID, sudo SUDO_UID), or
// of the user a system service chose for itself (Serve); any other user serves itself. Every call
// reads the environment anew; any thread.
class DesktopUser {
 public:
  // Running as root: the user given to Serve, else the asking user when the variable holds a valid
  // user id; else this process's effective user.
  static uid_t Id();
  // A root service that no user started (systemd's) serves `uid` from now on; any thread.
  static void Serve(uid_t uid);
  // That user's session runtime folder: $XDG_RUNTIME_DIR when set, else /run/user/<uid>.
  static std::string RuntimeFolder();
  // True for root and for the desktop user.
  static bool IsTrusted(uid_t uid);
};

}  // namespace platform
