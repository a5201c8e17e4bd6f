#pragma once

#include <string>

class EnvManager;

// The cloud's query addresses below the CloudURL setting, every value escaped. Empty (with a log
// line) when no https CloudURL is set. Any thread.
class CloudUrls {
 public:
  // The update query of an application at a version, with this machine's MAC (EnvManager; when it
  // has none, the first connection's).
  static std::string CloudUpdateUrl(const std::string& version, const std::string& appKey);
  static std::string CloudUpdateUrl(const std::string& version, const std::string& appKey, EnvManager& env);
  // The same with Owner.AppKey and Owner.VersionBak of an application's configuration file.
  static std::string CloudUpdateUrlOfConfig(const std::string& fileOrKey);
  // The online configuration query for the service's restore-software list.
  static std::string OnlineConfigUrl();

 private:
  static std::string Escape(const std::string& value);
};
