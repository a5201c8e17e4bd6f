#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/httpclient/HttpResponse.h"

class HttpFileUploadRequest;

// Multipart form uploads of the HTTP client. Runs on the calling thread.
class HttpUpload {
 public:
  // POSTs the form fields in name order, then the file as part "file" under its own name. 0 when
  // the exchange completed (any status), else a non-zero code; `response` is filled either way.
  static int StartTask_sync(const HttpFileUploadRequest& file, const std::shared_ptr<HttpResponse>& response,
                            const std::map<std::string, std::string>& fields);
};
