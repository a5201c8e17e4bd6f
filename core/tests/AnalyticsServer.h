#pragma once

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptPeer.h"

namespace corvane::test {

// One request the fake analytics service received.
struct AnalyticsRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  Json::Value envelope;  // the body parsed; null when it is not JSON

  // The value of the first header of that name (compared without case); empty when missing.
  std::string Header(const std::string& name) const;
  size_t HeaderCount(const std::string& name) const;
};

// The fake analytics service (tests/fakes/analytics_server.py) on 127.0.0.1 and an ephemeral port,
// and the installation's "AnalyticsURL" pointing at it.
class AnalyticsServer {
 public:
  explicit AnalyticsServer(double delayFirstSeconds = 0);
  // Takes the analytics address away again: the next case of the process finds none.
  ~AnalyticsServer();

  // False when the server did not come up.
  bool Started() const { return port_ > 0; }
  std::string Url() const;
  // Points the installation's analytics address at this server.
  void Configure() const;
  // How the server answers from now on: "success", "fail", "member" or "notjson".
  void SetMode(const std::string& mode) const;
  std::vector<AnalyticsRequest> Requests() const;
  // Waits (bounded) until at least `count` requests came in; the requests received.
  std::vector<AnalyticsRequest> WaitForRequests(size_t count, int timeoutMs = 30000) const;
  // The ids of the events in the requests received, in the order they came.
  std::vector<std::string> EventIds() const;
  // Waits (bounded) until each of `expected` came at least once; the ids received.
  std::vector<std::string> WaitForEvents(const std::vector<std::string>& expected, int timeoutMs = 30000) const;

 private:
  std::string recordPath_;
  std::string modePath_;
  std::unique_ptr<ScriptPeer> process_;
  int port_ = 0;
};

// Lets the network identity come from one fake interface with this MAC address ("52:54:00:..."),
// or from none when `mac` is empty.
void UseFakeNetwork(const std::string& mac);

// The lower-case MD5 of `text`, computed by Python.
std::string PythonMd5(const std::string& text);

}  // namespace corvane::test
