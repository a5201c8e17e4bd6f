#pragma once

#include <string>

// The update service's folders under the machine root (the ProgramData stand-in). Every part of
// the update stack takes them from here. Any thread.
class UpdateFolders {
 public:
  // Holds the logs and "VeskUpdate.ini".
  static std::string BaseDirectory();
  // "VeskUpdate.ini" of the base folder: the service's own settings, section [VeskUpdate].
  static std::string ServiceIniPath();
  static std::string LogDirectory();
  // One configuration file per application.
  static std::string ConfigDirectory();
  // One download folder per application, served by the package web server.
  static std::string DownloadDirectory();
  static std::string PackageWebServerDirectory();
};
