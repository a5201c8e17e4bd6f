#pragma once

#include <string>

// The main program's "AutoStart" setting in the desktop user's own config.ini
// (APPDATA/Tavix/Corvane/config.ini, section GENERAL). Main thread.
class AutoStartSetting {
 public:
  // Run as root on behalf of another user, a child with that user's rights writes the file, so that
  // root never writes into a user's folder and the file stays the user's.
  static bool WriteAutoStartSetting(bool flag);
  // This process's APPDATA folder, read once and kept, made when missing.
  static std::string GetAppDataFolder();
};
