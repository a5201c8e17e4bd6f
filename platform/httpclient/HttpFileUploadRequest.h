#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/httpclient/HttpResponse.h"
#include "platform/httpclient/HttpSettings.h"

// A file to upload as a multipart form: where to, and the local folder and name of the file.
// A value; any thread, one upload at a time per record.
class HttpFileUploadRequest {
 public:
  void SetUrl(const std::string& url) { url_ = url; }
  void SetFileDirectory(const std::string& directory) { directory_ = directory; }
  void SetFileName(const std::string& name) { name_ = name; }
  void SetSettings(const HttpSettings& settings) { settings_ = settings; }

  const std::string& Url() const { return url_; }
  const HttpSettings& Settings() const { return settings_; }
  // The folder and the name joined.
  std::string FilePath() const;
  const std::string& FileName() const { return name_; }

  // Uploads through HttpUpload::StartTask_sync; true when its result is 0.
  bool Send(const std::shared_ptr<HttpResponse>& response, const std::map<std::string, std::string>& fields) const;

 private:
  std::string url_;
  std::string directory_;
  std::string name_;
  HttpSettings settings_;
};
