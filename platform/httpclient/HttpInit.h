#pragma once

// Set-up of the HTTP client library (libcurl underneath): once per program, before any request,
// on the main thread; the library logs through the host's callback.
class HttpInit {
 public:
  using LogCallback = void (*)(int level, const char* text);

  // `type` selects what the library sets up; 3 is everything (SSL and the platform's sockets).
  static bool InitHttp(LogCallback log, int type);
  static void UnInitHttp();
};
