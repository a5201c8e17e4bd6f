#pragma once

#include <QObject>
#include <json/value.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <string>

#include "companions/whiteboard/UploadItem.h"
#include "picture/blackboard/VnUploadState.h"
#include "platform/httpclient/HttpRequest.h"
#include "platform/httpclient/HttpResponse.h"
#include "platform/httpclient/HttpSettings.h"

// Uploads one blackboard picture to the cloud drive and attaches it to the whiteboard program's
// open slide, in up to four HTTPS requests: valid, the form upload (when the drive does not have
// the file yet), create, blackboard. The drive's origin is the global setting "CloudDriveUrl", the
// authority to trust "CloudCaFile" (the system's when empty). Neither the token nor the upload
// form's values reach the log. Made by Singleton<VnUploadTask>::Instance; driven by one upload
// worker at a time, whose thread runs everything and emits vnUploadStateChanged.
class VnUploadTask : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kDefaultCloudUrl = "https://drive.tavix-corvane.com";
  // A larger picture is not uploaded.
  static constexpr std::size_t kMaxPictureBytes = 64 * 1024 * 1024;

  VnUploadTask();
  // `baseUrl`: an https origin without a trailing slash.
  VnUploadTask(std::string baseUrl, HttpSettings settings);

  // Uploads the item's picture and emits the outcome; blocks for the whole upload. With
  // `keepGoing`, a request under way is abandoned soon after it turns false.
  void EmitUploadState(const UploadItem& item, const std::atomic<bool>* keepGoing = nullptr);

 signals:
  void vnUploadStateChanged(VnUploadState state);

 private:
  bool Prepare(const UploadItem& item, const std::atomic<bool>* keepGoing);
  bool ReadPictureFile();
  // The last step's result: 6 attached, 7 no cloud space, 0 failed.
  int Run();
  int Step(int step, const Json::Value& input, Json::Value& output);
  int ValidStep(const Json::Value& input, Json::Value& output);
  int CloudStep(const Json::Value& input, Json::Value& output);
  int CreateStep(const Json::Value& input, Json::Value& output);
  int BlackboardStep(const Json::Value& input, Json::Value& output);

  bool UploadValid(Json::Value& answer);
  bool UploadToCloud(const Json::Value& form, Json::Value& answer);
  bool UploadCreateSpecial(const std::string& storeId, Json::Value& answer);
  bool UploadBloackboardNew(const Json::Value& previous, Json::Value& answer);
  // POSTs the body to base URL + `path`; true with a 200 answer that is a JSON object.
  bool PostJson(const char* request, const char* path, const Json::Value& body, bool logBody, Json::Value& answer);
  static bool ReadAnswer(const char* request, bool completed, const HttpResponse& response, Json::Value& answer);
  std::map<std::string, std::string> BuildHeaders() const;
  std::string FileHash() const;

  const std::string baseUrl_;
  HttpSettings settings_;  // keepGoing set per item

  std::string fileName_;
  std::string folder_;
  std::string content_;
  std::string coursewareId_;
  std::string slideId_;
  std::string token_;
  HttpRequest request_;
};
