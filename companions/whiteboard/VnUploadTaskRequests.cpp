#include <json/json.h>

#include <memory>

#include "companions/whiteboard/UploadAnswer.h"
#include "companions/whiteboard/VnUploadTask.h"
#include "core/utils/JsonText.h"
#include "platform/httpclient/HttpFileUploadRequest.h"
#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"

namespace {

constexpr const char* kAuthApp = "tavix-corvane";

std::string JoinCookieParts(const std::string& first, const std::string& second) { return first + ";" + second; }

}  // namespace

std::map<std::string, std::string> VnUploadTask::BuildHeaders() const {
  return {
      {"Content-Type", "application/json"},
      {"Cookie", JoinCookieParts("x-auth-token=" + token_, std::string("x-auth-app=") + kAuthApp)},
      {"x-auth-refer", kAuthApp},
  };
}

bool VnUploadTask::ReadAnswer(const char* request, bool completed, const HttpResponse& response,
                              Json::Value& answer) {
  CLOG(INFO) << request << " status: " << response.statusCode << " text: " << response.text
             << " answer: " << UploadAnswer::ForLog(response.body);
  answer = Json::Value();
  // Any status but 200 fails, whatever the body says: an empty error answer must not read as success.
  if (!completed || response.statusCode != 200) {
    return false;
  }
  if (!JsonTextReader::Parse(response.body, answer) || !answer.isObject()) {
    answer = Json::Value();
    return false;
  }
  return true;
}

bool VnUploadTask::PostJson(const char* request, const char* path, const Json::Value& body, bool logBody,
                            Json::Value& answer) {
  const std::string text = StyledJson(body);
  if (logBody) {
    CLOG(INFO) << request << " body: " << UploadAnswer::ForLog(text);
  }
  request_.url = baseUrl_ + path;
  request_.headers = BuildHeaders();
  request_.settings = settings_;
  auto response = std::make_shared<HttpResponse>();
  const bool completed = HttpPostWithBody(request_, response, text);
  return ReadAnswer(request, completed, *response, answer);
}

bool VnUploadTask::UploadValid(Json::Value& answer) {
  Json::Value file(Json::objectValue);
  file["name"] = fileName_;
  file["hash"] = FileHash();
  file["size"] = static_cast<Json::UInt64>(content_.size());
  file["mimeType"] = "image/jpeg";
  Json::Value body(Json::objectValue);
  body["files"].append(file);
  return PostJson("VnUploadTask::UploadValid", "/api/v1/drive/upload/valid", body, false, answer);
}

bool VnUploadTask::UploadToCloud(const Json::Value& form, Json::Value& answer) {
  const Json::Value& url = form["url"];
  const Json::Value& list = form["fields"];
  if (!url.isString() || !(list.isArray() || list.isNull())) {
    CLOG(ERROR) << "VnUploadTask::UploadToCloud: the upload form lacks its address or fields";
    return false;
  }
  std::map<std::string, std::string> fields;
  for (const Json::Value& field : list) {
    std::string key;
    std::string value;
    if (!field.isObject() || !UploadAnswer::Text(field, "key", key) ||
        !UploadAnswer::Text(field, "value", value)) {
      CLOG(ERROR) << "VnUploadTask::UploadToCloud: a form field of the wrong type";
      return false;
    }
    fields[key] = value;
  }
  HttpFileUploadRequest upload;
  upload.SetUrl(url.asString());
  upload.SetFileDirectory(folder_);
  upload.SetFileName(fileName_);
  upload.SetSettings(settings_);
  auto response = std::make_shared<HttpResponse>();
  const bool completed = upload.Send(response, fields);
  return ReadAnswer("VnUploadTask::UploadToCloud", completed, *response, answer);
}

bool VnUploadTask::UploadCreateSpecial(const std::string& storeId, Json::Value& answer) {
  Json::Value file(Json::objectValue);
  file["name"] = fileName_;
  file["size"] = static_cast<Json::UInt64>(content_.size());
  file["storeId"] = storeId;
  Json::Value body(Json::objectValue);
  body["files"].append(file);
  body["type"] = 1;
  return PostJson("VnUploadTask::UploadCreateSpecial", "/api/v1/drive/upload/create/special", body, true, answer);
}

bool VnUploadTask::UploadBloackboardNew(const Json::Value& previous, Json::Value& answer) {
  const Json::Value* item = UploadAnswer::FirstData(previous);
  std::string resId;
  if (item == nullptr || !UploadAnswer::Text(*item, "id", resId)) {
    CLOG(ERROR) << "VnUploadTask::UploadBloackboardNew: the create answer names no resource";
    return false;
  }
  Json::Value body(Json::objectValue);
  body["coursewareId"] = coursewareId_;
  body["slideId"] = slideId_;
  body["resId"] = resId;
  return PostJson("VnUploadTask::UploadBloackboardNew", "/api/v1/drive/blackboard/new", body, true, answer);
}
