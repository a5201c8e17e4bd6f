#include "core/tests/AnalyticsServer.h"

#include <json/reader.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/net/Adapters.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/TestRoot.h"

namespace corvane::test {
namespace {

bool ParseJson(const std::string& text, Json::Value& value) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

}  // namespace

std::string AnalyticsRequest::Header(const std::string& name) const {
  for (const auto& header : headers) {
    if (::strcasecmp(header.first.c_str(), name.c_str()) == 0) {
      return header.second;
    }
  }
  return std::string();
}

size_t AnalyticsRequest::HeaderCount(const std::string& name) const {
  size_t count = 0;
  for (const auto& header : headers) {
    count += ::strcasecmp(header.first.c_str(), name.c_str()) == 0 ? 1 : 0;
  }
  return count;
}

AnalyticsServer::AnalyticsServer(double delayFirstSeconds) {
  static int counter = 0;
  const std::string base = TestRoot() + "/analytics-server-" + std::to_string(counter++);
  recordPath_ = base + ".record";
  modePath_ = base + ".mode";
  process_ = std::make_unique<ScriptPeer>(
      std::vector<std::string>{FakePeerScript("analytics_server.py"), "--record", recordPath_, "--mode-file",
                               modePath_, "--delay-first", std::to_string(delayFirstSeconds)},
      ScriptPeer::Ending::kKill);
  // Its first line is its port.
  if (auto line = process_->WaitFor("")) {
    port_ = std::stoi(*line);
  }
}

AnalyticsServer::~AnalyticsServer() {
  platform::RegistryStore::DeleteValue(platform::RegistryRoot::LocalMachine, "SOFTWARE\\tavix\\Corvane", "AnalyticsURL");
}

std::string AnalyticsServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void AnalyticsServer::Configure() const {
  platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, "SOFTWARE\\tavix\\Corvane",
                                       "AnalyticsURL", Url() + "/");
}

void AnalyticsServer::SetMode(const std::string& mode) const { std::ofstream(modePath_) << mode; }

std::vector<AnalyticsRequest> AnalyticsServer::Requests() const {
  std::vector<AnalyticsRequest> requests;
  std::ifstream record(recordPath_);
  for (std::string line; std::getline(record, line);) {
    Json::Value item;
    if (!ParseJson(line, item)) {
      continue;  // a line still being written
    }
    AnalyticsRequest request;
    request.method = item["method"].asString();
    request.path = item["path"].asString();
    for (const Json::Value& header : item["headers"]) {
      request.headers.emplace_back(header[0].asString(), header[1].asString());
    }
    request.body = item["body"].asString();
    ParseJson(request.body, request.envelope);
    requests.push_back(std::move(request));
  }
  return requests;
}

std::vector<AnalyticsRequest> AnalyticsServer::WaitForRequests(size_t count, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<AnalyticsRequest> requests = Requests();
  while (requests.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    requests = Requests();
  }
  return requests;
}

std::vector<std::string> AnalyticsServer::EventIds() const {
  std::vector<std::string> ids;
  for (const AnalyticsRequest& request : Requests()) {
    const Json::Value& body = request.envelope["body"];
    if (body.isObject()) {
      for (const Json::Value& event : body["event"]) {
        ids.push_back(event["event_id"].asString());
      }
    }
  }
  return ids;
}

std::vector<std::string> AnalyticsServer::WaitForEvents(const std::vector<std::string>& expected,
                                                        int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const std::vector<std::string> ids = EventIds();
    const bool all = std::all_of(expected.begin(), expected.end(), [&ids](const std::string& id) {
      return std::find(ids.begin(), ids.end(), id) != ids.end();
    });
    if (all || std::chrono::steady_clock::now() >= deadline) {
      return ids;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void UseFakeNetwork(const std::string& mac) {
  static int counter = 0;
  const std::string root = TestRoot() + "/net-" + std::to_string(counter++);
  std::filesystem::create_directories(root);
  if (!mac.empty()) {
    std::filesystem::create_directories(root + "/eth0");
    std::ofstream(root + "/eth0/address") << mac << "\n";
    std::ofstream(root + "/eth0/addr_len") << "6\n";
  }
  platform::Adapters::SetSysfsRootForTesting(root);
}

std::string PythonMd5(const std::string& text) {
  std::string output;
  ScriptPeer::Run({"-c", "import hashlib, sys; print(hashlib.md5(sys.argv[1].encode()).hexdigest())", text}, output);
  return output.substr(0, output.find('\n'));
}

}  // namespace corvane::test
