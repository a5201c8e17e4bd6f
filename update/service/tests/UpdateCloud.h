#pragma once

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptPeer.h"

namespace corvane::test {

// The fake update cloud (tests/fakes/update_cloud.py) on 127.0.0.1 with a certificate of a test CA
// made for this run, and "VeskUpdate.ini" pointing the service at it (CloudURL, CloudCAFile,
// RetryPauseSeconds 0). With `foreign`, its certificate comes from a CA nobody trusts.
class UpdateCloud {
 public:
  explicit UpdateCloud(bool foreign = false);

  bool Started() const { return port_ > 0; }
  std::string Url() const;
  // The same answers over plain HTTP.
  std::string PlainUrl() const;
  // The answers from now on (see the script).
  void SetScenario(const Json::Value& scenario) const;
  // Waits (bounded) for the next request; its "path" and "query", or null when none came.
  Json::Value NextRequest();
  // Writes key=value into section [VeskUpdate] of the service's "VeskUpdate.ini".
  static void SetServiceSetting(const std::string& key, const std::string& value);

 private:
  std::string scenarioPath_;
  std::unique_ptr<ScriptPeer> process_;
  int port_ = 0;
  int plainPort_ = 0;
};

}  // namespace corvane::test
