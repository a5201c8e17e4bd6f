#include "platform/httpclient/HttpInit.h"

#include <curl/curl.h>

#include <atomic>

namespace {

std::atomic<bool> g_initialised{false};

}  // namespace

bool HttpInit::InitHttp(LogCallback log, int type) {
  if (g_initialised.exchange(true)) {
    return true;
  }
  const long flags = (type & 3) == 3 ? CURL_GLOBAL_ALL : ((type & 1) ? CURL_GLOBAL_SSL : 0);
  const CURLcode result = curl_global_init(flags);
  if (result != CURLE_OK) {
    g_initialised = false;
    if (log != nullptr) {
      log(3, curl_easy_strerror(result));
    }
    return false;
  }
  return true;
}

void HttpInit::UnInitHttp() {
  if (g_initialised.exchange(false)) {
    curl_global_cleanup();
  }
}
