#include "platform/httpclient/HttpRequest.h"

#include <curl/curl.h>

#include "platform/httpclient/HttpTransfer.h"

bool HttpRequest::HttpPost(const HttpRequest& request, const std::shared_ptr<HttpResponse>& response) {
  HttpTransfer transfer(request.url, request.settings);
  curl_slist* headers = nullptr;
  if (transfer.Handle() != nullptr) {
    for (const auto& header : request.headers) {
      headers = curl_slist_append(headers, (header.first + ": " + header.second).c_str());
    }
    curl_easy_setopt(transfer.Handle(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(transfer.Handle(), CURLOPT_POST, 1L);
    curl_easy_setopt(transfer.Handle(), CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(transfer.Handle(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  const bool completed = transfer.Perform(*response);
  curl_slist_free_all(headers);
  return completed;
}

bool HttpPostWithBody(HttpRequest& request, const std::shared_ptr<HttpResponse>& response, const std::string& body) {
  if (&body != &request.body) {
    request.body = body;
  }
  return HttpRequest::HttpPost(request, response);
}
