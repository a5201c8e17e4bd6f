#include "companions/tests/CloudDrive.h"

#include <json/json.h>
#include <strings.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/Hex.h"
#include "tests/support/TestRoot.h"

using corvane::test::ScriptPeer;

namespace {

std::string AfterWord(const std::optional<std::string>& line) {
  return line ? line->substr(line->find(' ') + 1) : std::string();
}

}  // namespace

std::string CloudDrive::Request::Header(const std::string& name) const {
  for (const Json::Value& header : headers) {
    if (::strcasecmp(header[0].asCString(), name.c_str()) == 0) {
      return header[1].asString();
    }
  }
  return std::string();
}

CloudDrive::CloudDrive() {
  static int counter = 0;
  const std::string folder = corvane::test::CaseFolder() + "/cloud-drive-" + std::to_string(counter++);
  std::filesystem::create_directories(folder);
  recordPath_ = folder + "/requests.record";
  process_ = std::make_unique<ScriptPeer>(std::vector<std::string>{corvane::test::FakePeerScript("cloud_drive.py"),
                                                                   "--folder", folder, "--record", recordPath_});
  const auto port = process_->WaitFor("port ", std::chrono::seconds(60));
  caFile_ = AfterWord(process_->WaitFor("ca "));
  otherCaFile_ = AfterWord(process_->WaitFor("otherca "));
  if (port && !caFile_.empty() && !otherCaFile_.empty()) {
    port_ = std::stoi(AfterWord(port));
  }
}

bool CloudDrive::Command(const std::string& line) {
  return process_->Send(line) && process_->WaitFor("ok " + line.substr(0, line.find(' '))).has_value();
}

bool CloudDrive::Answer(const std::string& name, int status, const std::string& body) {
  return Command("answer " + name + " " + std::to_string(status) + " " + corvane::test::Hex(body));
}

bool CloudDrive::Hang(const std::string& name) { return Command("hang " + name); }

bool CloudDrive::Reset() {
  forgotten_ += Requests().size();
  process_->Collect("request ", std::chrono::milliseconds(0));
  return Command("reset");
}

bool CloudDrive::AwaitRequest(const std::string& path, std::chrono::milliseconds timeout) {
  return process_->WaitFor("request " + path, timeout).has_value();
}

std::vector<CloudDrive::Request> CloudDrive::Requests() const {
  std::vector<Request> requests;
  std::ifstream record(recordPath_);
  std::size_t index = 0;
  for (std::string line; std::getline(record, line); ++index) {
    Json::Value entry;
    if (index < forgotten_ || !Json::Reader().parse(line, entry)) {
      continue;
    }
    Request request;
    request.path = entry["path"].asString();
    request.headers = entry["headers"];
    Json::Reader().parse(entry["body"].asString(), request.body);
    request.fields = entry["fields"];
    request.fileName = entry["fileName"].asString();
    request.fileHex = entry["fileHex"].asString();
    requests.push_back(request);
  }
  return requests;
}

std::vector<std::string> CloudDrive::Paths() const {
  std::vector<std::string> paths;
  for (const Request& request : Requests()) {
    paths.push_back(request.path);
  }
  return paths;
}
