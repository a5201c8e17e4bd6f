#pragma once

#include <string>

// What came back for one request: the HTTP status (0 when none came), the client library's own
// text about the exchange ("OK" or the reason it failed) and the response body.
struct HttpResponse {
  long statusCode = 0;
  std::string text;
  std::string body;
};
