#include "platform/httpclient/HttpFileUploadRequest.h"

#include "platform/httpclient/HttpUpload.h"

std::string HttpFileUploadRequest::FilePath() const {
  return directory_.empty() ? name_ : directory_ + "/" + name_;
}

bool HttpFileUploadRequest::Send(const std::shared_ptr<HttpResponse>& response,
                                 const std::map<std::string, std::string>& fields) const {
  return HttpUpload::StartTask_sync(*this, response, fields) == 0;
}
