// Forwarders of the libcurl functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
#include <curl/curl.h>

#include <cstdarg>

#include "platform/delayload/DelayedCall.h"

CORVANE_DELAYED_LIBRARY(Curl, "libcurl.so.4")

extern "C" {

// An option takes one argument, whose type its number tells, as the library itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  const auto forward = CORVANE_DELAYED_CALL(Curl(), curl_easy_setopt);
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  switch (option / 10000 * 10000) {
    case CURLOPTTYPE_LONG:
      result = forward(curl, option, va_arg(arguments, long));
      break;
    case CURLOPTTYPE_OFF_T:
      result = forward(curl, option, va_arg(arguments, curl_off_t));
      break;
    case CURLOPTTYPE_FUNCTIONPOINT:
      result = forward(curl, option, va_arg(arguments, void (*)()));
      break;
    default:  // objects, texts, lists and blobs
      result = forward(curl, option, va_arg(arguments, void*));
      break;
  }
  va_end(arguments);
  return result;
}

// Every kind of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  va_list arguments;
  va_start(arguments, info);
  void* const destination = va_arg(arguments, void*);
  va_end(arguments);
  return CORVANE_DELAYED_CALL(Curl(), curl_easy_getinfo)(curl, info, destination);
}

void curl_easy_cleanup(CURL* curl) { CORVANE_DELAYED_CALL(Curl(), curl_easy_cleanup)(curl); }

CURL* curl_easy_init() { return CORVANE_DELAYED_CALL(Curl(), curl_easy_init)(); }

CURLcode curl_easy_perform(CURL* curl) { return CORVANE_DELAYED_CALL(Curl(), curl_easy_perform)(curl); }

const char* curl_easy_strerror(CURLcode code) { return CORVANE_DELAYED_CALL(Curl(), curl_easy_strerror)(code); }

void curl_global_cleanup() { CORVANE_DELAYED_CALL(Curl(), curl_global_cleanup)(); }

CURLcode curl_global_init(long flags) { return CORVANE_DELAYED_CALL(Curl(), curl_global_init)(flags); }

curl_mimepart* curl_mime_addpart(curl_mime* mime) { return CORVANE_DELAYED_CALL(Curl(), curl_mime_addpart)(mime); }

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t datasize) {
  return CORVANE_DELAYED_CALL(Curl(), curl_mime_data)(part, data, datasize);
}

CURLcode curl_mime_filedata(curl_mimepart* part, const char* filename) {
  return CORVANE_DELAYED_CALL(Curl(), curl_mime_filedata)(part, filename);
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* filename) {
  return CORVANE_DELAYED_CALL(Curl(), curl_mime_filename)(part, filename);
}

void curl_mime_free(curl_mime* mime) { CORVANE_DELAYED_CALL(Curl(), curl_mime_free)(mime); }

curl_mime* curl_mime_init(CURL* easy) { return CORVANE_DELAYED_CALL(Curl(), curl_mime_init)(easy); }

CURLcode curl_mime_name(curl_mimepart* part, const char* name) {
  return CORVANE_DELAYED_CALL(Curl(), curl_mime_name)(part, name);
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* data) {
  return CORVANE_DELAYED_CALL(Curl(), curl_slist_append)(list, data);
}

void curl_slist_free_all(struct curl_slist* list) { CORVANE_DELAYED_CALL(Curl(), curl_slist_free_all)(list); }

}  // extern "C"
