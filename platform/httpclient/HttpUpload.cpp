#include "platform/httpclient/HttpUpload.h"

#include <curl/curl.h>

#include "platform/httpclient/HttpFileUploadRequest.h"
#include "platform/httpclient/HttpTransfer.h"

int HttpUpload::StartTask_sync(const HttpFileUploadRequest& file, const std::shared_ptr<HttpResponse>& response,
                               const std::map<std::string, std::string>& fields) {
  HttpTransfer transfer(file.Url(), file.Settings());
  curl_mime* form = nullptr;
  if (transfer.Handle() != nullptr) {
    form = curl_mime_init(transfer.Handle());
    for (const auto& field : fields) {
      curl_mimepart* part = curl_mime_addpart(form);
      curl_mime_name(part, field.first.c_str());
      curl_mime_data(part, field.second.data(), field.second.size());
    }
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "file");
    if (curl_mime_filedata(part, file.FilePath().c_str()) != CURLE_OK) {
      curl_mime_free(form);
      response->text = "the file cannot be read";
      return 1;
    }
    curl_mime_filename(part, file.FileName().c_str());
    curl_easy_setopt(transfer.Handle(), CURLOPT_MIMEPOST, form);
  }
  const bool completed = transfer.Perform(*response);
  curl_mime_free(form);
  return completed ? 0 : 1;
}
