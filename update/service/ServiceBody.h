#pragma once

#include <string>

class Updater;

// What the update service does while it runs: start-up in its fixed order, then the daily pass
// until a stop is requested (UpdateStop). Runs on the service thread.
class ServiceBody {
 public:
  static constexpr char kDefaultVersion[] = "1.1.0.340";

  // curl, the environment, analytics, the endpoints of `updater`, then the daily pass; returns
  // when a stop was requested.
  static void UpdateServiceStart(Updater& updater);
  // Starts usage analytics with the service's own key and version.
  static void InitCirrova();
  // (Re)writes the service's own application configuration file, so that it updates itself.
  static void UpdateVeskUpdateConfigFile();
  // The installed version from the registry store, else kDefaultVersion.
  static std::string ReadServiceVersion();
};
