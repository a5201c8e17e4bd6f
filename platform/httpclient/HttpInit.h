#pragma once

// Set-up of the HTTP client library (libcurl underneath): once per program, before any request,
// on the main thread; the library logs through the host's callback. The library itself, with the
// TLS and network libraries below it, is loaded and set up by the first request rather than by
// InitHttp, so that a program's start does not wait for it.
class HttpInit {
 public:
  using LogCallback = void (*)(int level, const char* text);

  // `type` selects what the library sets up; 3 is everything (SSL and the platform's sockets).
  static bool InitHttp(LogCallback log, int type);
  static void UnInitHttp();
  // Sets the library up as InitHttp asked, once; each request calls it before it starts. Any thread.
  static void SetUpLibrary();
};
