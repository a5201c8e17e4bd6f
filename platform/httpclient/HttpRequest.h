#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/httpclient/HttpResponse.h"
#include "platform/httpclient/HttpSettings.h"

// A JSON request of the HTTP client: the URL, the headers by name, the body and how it may run.
// A value; any thread, one request at a time per record.
class HttpRequest {
 public:
  std::string url;
  std::map<std::string, std::string> headers;
  std::string body;
  HttpSettings settings;

  // POSTs the body with the headers; true when the exchange completed (any status), with status,
  // text and body in `response`; false when it failed, with the reason in the response's text.
  static bool HttpPost(const HttpRequest& request, const std::shared_ptr<HttpResponse>& response);
};

// Puts `body` into the request (unless it is the request's own body already) and posts it.
bool HttpPostWithBody(HttpRequest& request, const std::shared_ptr<HttpResponse>& response, const std::string& body);
