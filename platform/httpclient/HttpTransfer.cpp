#include "platform/httpclient/HttpTransfer.h"

#include <cctype>
#include <utility>

#include "platform/httpclient/HttpInit.h"
#include "platform/log/Log.h"

namespace {

constexpr long kMaxRedirects = 5;

bool IsHttpsUrl(const std::string& url) {
  static const std::string kScheme = "https://";
  if (url.size() <= kScheme.size()) {
    return false;
  }
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

HttpTransfer::HttpTransfer(const std::string& url, const HttpSettings& settings) : settings_(settings) {
  if (!IsHttpsUrl(url)) {
    refusal_ = "refused: only https is spoken";
    return;
  }
  HttpInit::SetUpLibrary();
  curl_ = curl_easy_init();
  if (curl_ == nullptr) {
    refusal_ = "the client library could not make a request";
    return;
  }
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) {
    curl_easy_setopt(curl_, CURLOPT_CAINFO, settings_.caFile.c_str());
  }
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeout.count()));
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.requestTimeout.count()));
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &HttpTransfer::WriteBody);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::Progress);
  curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
}

HttpTransfer::~HttpTransfer() {
  if (curl_ != nullptr) {
    curl_easy_cleanup(curl_);
  }
}

std::size_t HttpTransfer::WriteBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<HttpTransfer*>(self);
  const std::size_t bytes = size * count;
  if (bytes > transfer->settings_.maxResponseBytes - transfer->body_.size()) {
    transfer->tooLong_ = true;
    return 0;  // ends the exchange with a write error
  }
  transfer->body_.append(data, bytes);
  return bytes;
}

int HttpTransfer::Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* keepGoing = static_cast<HttpTransfer*>(self)->settings_.keepGoing;
  return keepGoing != nullptr && !keepGoing->load() ? 1 : 0;
}

bool HttpTransfer::Perform(HttpResponse& response) {
  response = HttpResponse();
  if (curl_ == nullptr) {
    response.text = refusal_;
    return false;
  }
  const CURLcode result = curl_easy_perform(curl_);
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &response.statusCode);
  response.body = std::move(body_);
  if (tooLong_) {
    response.text = "response longer than " + std::to_string(settings_.maxResponseBytes) + " bytes";
    return false;
  }
  response.text = result == CURLE_OK ? "OK" : curl_easy_strerror(result);
  return result == CURLE_OK;
}
