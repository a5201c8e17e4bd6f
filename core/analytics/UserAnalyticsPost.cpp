// One envelope over HTTP with libcurl.
#include <curl/curl.h>
#include <json/writer.h>

#include <mutex>

#include "core/analytics/UserAnalytics.h"
#include "platform/log/Log.h"

namespace {

constexpr char kPath[] = "/api/v1/analyze";
constexpr size_t kMaxReplySize = 64 * 1024;
constexpr long kMaxRedirects = 5;

}  // namespace

size_t UserAnalytics::WriteReplyCallback(char* data, size_t size, size_t count, void* reply) {
  std::string& text = *static_cast<std::string*>(reply);
  const size_t bytes = size * count;
  if (text.size() + bytes > kMaxReplySize) {
    return 0;  // ends the transfer: no reply of ours is that long
  }
  text.append(data, bytes);
  return bytes;
}

bool UserAnalytics::Post(const std::string& endpoint, const Json::Value& envelope, bool& reached) {
  reached = false;
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    return false;
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "\t";
  const std::string body = Json::writeString(builder, envelope);
  const std::string url = endpoint + kPath;
  std::string reply;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "X-Cirrova-API: windows");
  headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Expect:");  // keeps libcurl from adding a header of its own

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &UserAnalytics::WriteReplyCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);

  const CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);

  reached = result == CURLE_OK || result == CURLE_WRITE_ERROR || result == CURLE_GOT_NOTHING ||
            result == CURLE_RECV_ERROR;
  if (result != CURLE_OK) {
    VLOG(1) << "analytics post failed: " << curl_easy_strerror(result);
    return false;
  }
  const bool delivered = ParseReply(reply);
  if (!delivered) {
    VLOG(1) << "analytics service did not take the envelope";
  }
  return delivered;
}
