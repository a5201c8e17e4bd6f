#include "platform/httpclient/HttpInit.h"

#include <curl/curl.h>

#include <mutex>

namespace {

struct HttpLibraryState {
  std::mutex mutex;
  bool requested = false;
  bool setUp = false;
  long flags = 0;
  HttpInit::LogCallback log = nullptr;
};

// Never destroyed: a request on a detached thread may still ask for it while the program ends.
HttpLibraryState& State() {
  static auto* state = new HttpLibraryState;
  return *state;
}

}  // namespace

bool HttpInit::InitHttp(LogCallback log, int type) {
  HttpLibraryState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.requested) {
    state.requested = true;
    state.flags = (type & 3) == 3 ? CURL_GLOBAL_ALL : ((type & 1) ? CURL_GLOBAL_SSL : 0);
    state.log = log;
  }
  return true;
}

void HttpInit::SetUpLibrary() {
  HttpLibraryState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.requested || state.setUp) {
    return;
  }
  const CURLcode result = curl_global_init(state.flags);
  if (result != CURLE_OK) {
    // As a failed set-up at the start was: the request goes on, and the next one tries again.
    if (state.log != nullptr) {
      state.log(3, curl_easy_strerror(result));
    }
    return;
  }
  state.setUp = true;
}

void HttpInit::UnInitHttp() {
  HttpLibraryState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.requested = false;
  if (state.setUp) {
    state.setUp = false;
    curl_global_cleanup();
  }
}
