#pragma once

#include <string>

// The update program VeskUpdate: its command line, its installation in the service table and
// its run as the service. Without an argument it is the service, in the foreground until SIGTERM
// or SIGINT; "-run" registers it as the automatic service "VeskUpdate" and starts it;
// "-register <appKey> <version> <installDir> <appName> <Linux|Windows>" makes the record of an
// application the administrator installed, root's from then on (AppRegistration); it exits with 1,
// the reason on its standard error, when refused. Every command runs only for the user that owns
// the service's folders. Main thread.
class VeskUpdateProgram {
 public:
  static constexpr char kServiceName[] = "VeskUpdate";
  static constexpr char kRegisterArgument[] = "-register";
  static constexpr char kDescription[] = "VeskUpdate QZM Controller Service";
  static constexpr char kLogName[] = "VeskUpdate-Server";
  // The log's files and their number: at most 50 MB on the disk, which a classroom PC can spare
  // even when a flood of failures is logged.
  static constexpr unsigned kLogFileMegabytes = 10;
  static constexpr unsigned kLogFileCount = 5;
  // The service waits this long for its threads after a stop before it reports stopped anyway.
  static constexpr int kStopWaitSeconds = 10;

  static int Main(int argc, char** argv);
  // Writes the record of an installed application (AppRegistration); 0, else 1 with the reason on
  // standard error.
  static int Register(const std::string& appKey, const std::string& version, const std::string& installDir,
                      const std::string& appName, const std::string& platform, const std::string& debianPackage);
  // Registers the running program as the service and starts it; false when it exists already.
  static bool InstallService();
  // 0 the folder existed, 1 it was made with its parents, -1 it could not be made.
  static int EnsureDirectory(const std::string& path);
  // The base folder is missing or a folder of this user that no one else can write to.
  static bool IsBaseFolderTrusted(const std::string& path);

 private:
  // The service until a stop signal; 0.
  static int ServiceMain();
};
