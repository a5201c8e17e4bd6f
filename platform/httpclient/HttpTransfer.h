#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/httpclient/HttpResponse.h"
#include "platform/httpclient/HttpSettings.h"

// One exchange over libcurl with the settings' bounds: https only, certificate checks on, a capped
// response body. The owner sets the method's own options on Handle() and calls Perform. The
// calling thread only.
class HttpTransfer {
 public:
  HttpTransfer(const std::string& url, const HttpSettings& settings);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Null when the URL is not https or the library could not make a handle; Perform then fails.
  CURL* Handle() const { return curl_; }
  // Runs the exchange; true when it completed (whatever the status), the response filled either way.
  bool Perform(HttpResponse& response);

 private:
  static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* self);
  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  CURL* curl_ = nullptr;
  std::string refusal_;
  const HttpSettings settings_;
  std::string body_;
  bool tooLong_ = false;
};
