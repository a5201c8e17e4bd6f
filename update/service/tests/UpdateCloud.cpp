#include "update/service/tests/UpdateCloud.h"

#include <fstream>

#include "platform/ini/IniFile.h"
#include "platform/json/JsonTextReader.h"
#include "tests/support/TestRoot.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/common/ServiceFiles.h"

namespace corvane::test {

UpdateCloud::UpdateCloud(bool foreign) : scenarioPath_(CaseFolder() + "/cloud-scenario.json") {
  SetScenario(Json::Value(Json::objectValue));
  std::vector<std::string> arguments{CORVANE_UPDATE_CLOUD_SCRIPT, "--folder", CaseFolder() + "/cloud",
                                     "--scenario", scenarioPath_};
  if (foreign) {
    arguments.push_back("--foreign");
  }
  process_ = std::make_unique<ScriptPeer>(arguments, ScriptPeer::Ending::kKill);
  const auto ca = process_->WaitFor("CA ", std::chrono::seconds(30));
  const auto plainPort = process_->WaitFor("PLAIN ", std::chrono::seconds(10));
  const auto port = process_->WaitFor("PORT ", std::chrono::seconds(10));
  if (!ca || !plainPort || !port) {
    return;
  }
  plainPort_ = std::stoi(plainPort->substr(6));
  port_ = std::stoi(port->substr(5));
  ServiceFiles::CreateDirectoryIfMissing(UpdateFolders::BaseDirectory());
  SetServiceSetting("CloudURL", Url());
  SetServiceSetting("CloudCAFile", ca->substr(3));
  SetServiceSetting("RetryPauseSeconds", "0");
}

std::string UpdateCloud::Url() const { return "https://127.0.0.1:" + std::to_string(port_); }

std::string UpdateCloud::PlainUrl() const { return "http://127.0.0.1:" + std::to_string(plainPort_); }

void UpdateCloud::SetScenario(const Json::Value& scenario) const {
  const std::string temporary = scenarioPath_ + ".new";
  std::ofstream(temporary) << scenario.toStyledString();
  std::rename(temporary.c_str(), scenarioPath_.c_str());
}

Json::Value UpdateCloud::NextRequest() {
  Json::Value request;
  const auto line = process_->WaitFor("REQUEST ", std::chrono::seconds(30));
  if (line) {
    JsonTextReader::Parse(line->substr(8), request);
  }
  return request;
}

void UpdateCloud::SetServiceSetting(const std::string& key, const std::string& value) {
  ServiceFiles::CreateDirectoryIfMissing(UpdateFolders::BaseDirectory());
  platform::IniFile::WriteString(UpdateFolders::ServiceIniPath(), "VeskUpdate", key, value);
}

}  // namespace corvane::test
