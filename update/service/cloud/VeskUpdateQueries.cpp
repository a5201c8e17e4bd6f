// The cloud queries of VeskUpdate.
#include <json/json.h>

#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"
#include "update/service/cloud/CloudUrls.h"
#include "update/service/cloud/VeskUpdate.h"

namespace {

std::string TrimAnswerCharacters(const std::string& text) {
  static const char kTrimmed[] = "\"\\{}";
  const size_t first = text.find_first_not_of(kTrimmed);
  if (first == std::string::npos) {
    return std::string();
  }
  return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

}  // namespace

std::map<std::string, std::string> VeskUpdate::ParseFlatAnswer(const std::string& body) {
  std::map<std::string, std::string> answer;
  size_t start = 0;
  while (start <= body.size()) {
    const size_t end = std::min(body.find(',', start), body.size());
    const std::string piece = body.substr(start, end - start);
    const size_t colon = piece.find(':');
    const std::string key = TrimAnswerCharacters(piece.substr(0, colon));
    const std::string value = colon == std::string::npos ? std::string() : TrimAnswerCharacters(piece.substr(colon + 1));
    answer.emplace(key, value);
    start = end + 1;
  }
  return answer;
}

bool VeskUpdate::GetUpdateInfoFromUrl(const std::string& url, UpdateInfo& info) {
  if (url.empty()) {
    CLOG(ERROR) << "error, URL is Empty!!!";
    return false;
  }
  std::string body;
  if (!PullData(url, body)) {
    CLOG(ERROR) << "error, Pull Data error!!!!";
    return false;
  }
  const auto answer = ParseFlatAnswer(body);
  const auto hasUpdate = answer.find("hasUpdate");
  if (hasUpdate == answer.end()) {
    CLOG(ERROR) << "answer without hasUpdate, the query failed: " << body.substr(0, 300);
    return false;
  }
  if (hasUpdate->second != "true") {
    CLOG(INFO) << "App is not Need Update:" << url;
    info.hasUpdate = false;
    return true;
  }
  UpdateInfo read;
  std::string* fields[] = {&read.downloadUrl, &read.fileMd5, &read.originVersionCode, &read.targetVersionCode, &read.name};
  const char* keys[] = {"downloadUrl", "fileMd5", "originVersionCode", "targetVersionCode", "name"};
  for (size_t i = 0; i < std::size(keys); ++i) {
    const auto found = answer.find(keys[i]);
    if (found == answer.end()) {
      CLOG(ERROR) << "update answer without " << keys[i] << ", the query failed";
      return false;
    }
    *fields[i] = found->second;
  }
  read.hasUpdate = true;
  read.delta = answer.count("delta") && answer.at("delta") == "true";
  read.isForceInstall = answer.count("isForceInstall") && answer.at("isForceInstall") == "true";
  info = read;
  CLOG(INFO) << "App is Need update, App name: " << info.name << ", delta: " << info.delta
             << ", targetVersion: " << info.targetVersionCode << ", downloadUrl: " << info.downloadUrl
             << ", MD5: " << info.fileMd5 << ", isForceInstall: " << (info.isForceInstall ? "true" : "false");
  return true;
}

bool VeskUpdate::QueryCirrovaOnlineConfig(std::string& document) {
  const std::string url = CloudUrls::OnlineConfigUrl();
  CLOG(INFO) << "GetOnlineConfigCirrovaUrl cirrovaUrl:" << url;
  std::string answer;
  if (url.empty() || !PullData(url, answer)) {
    return false;
  }
  Json::Value root;
  if (!JsonTextReader::Parse(answer, root) || !root.isObject() || !root["ret"].isInt() || root["ret"].asInt() != 0 ||
      !root["value"].isString()) {
    CLOG(ERROR) << "online configuration answer refused: " << answer.substr(0, 300);
    return false;
  }
  const std::string valueUrl = root["value"].asString();
  CLOG(INFO) << "GetOnlineConfigCirrovaUrl cirrovaValueUrl:" << valueUrl;
  return PullData(valueUrl, document);
}
