// The HTTP layer of VeskUpdate.
#include <curl/curl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/log/Log.h"
#include "update/service/apps/UpdateStop.h"
#include "update/service/cloud/PackageSignature.h"
#include "update/service/cloud/VeskUpdate.h"
#include "update/service/common/VeskUpdateSettings.h"

namespace {

struct QueryTarget {
  std::string* text;
  size_t limit;
  bool tooLarge = false;
};

size_t AppendToText(char* data, size_t size, size_t count, void* target) {
  auto* query = static_cast<QueryTarget*>(target);
  const size_t bytes = size * count;
  if (query->text->size() + bytes > query->limit) {
    query->tooLarge = true;
    return 0;
  }
  query->text->append(data, bytes);
  return bytes;
}

// A download into a file: its bounds, and why it was cut short.
struct FileTarget {
  int fd;
  bool needLength;  // a body without an announced length is refused
  void* curl = nullptr;
  bool started = false;
  curl_off_t announced = -1;
  curl_off_t written = 0;
  const char* refusal = nullptr;
};

// What may still be written on the file system of `fd` while a share of it stays free; 0 when
// that cannot be told.
curl_off_t Room(int fd) {
  struct statvfs space {};
  if (::fstatvfs(fd, &space) != 0) {
    return 0;
  }
  const auto available = static_cast<curl_off_t>(space.f_bavail) * static_cast<curl_off_t>(space.f_frsize);
  const auto kept = static_cast<curl_off_t>(space.f_blocks) * static_cast<curl_off_t>(space.f_frsize) /
                    VeskUpdate::kKeptFreeShare;
  return available > kept ? available - kept : 0;
}

// The bounds are checked when the body begins, against what the answer announced, and then on
// every piece, against the space still free: an endless or lying body ends the transfer.
bool WithinBounds(FileTarget& file, size_t bytes) {
  if (!file.started) {
    file.started = true;
    curl_easy_getinfo(static_cast<CURL*>(file.curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &file.announced);
    if (file.announced < 0 && file.needLength) {
      file.refusal = "the server announced no length";
      return false;
    }
    if (file.announced > Room(file.fd)) {
      file.refusal = "the announced length does not fit in the free space";
      return false;
    }
  }
  if (file.announced >= 0 && file.written + static_cast<curl_off_t>(bytes) > file.announced) {
    file.refusal = "the body is longer than announced";
    return false;
  }
  if (static_cast<curl_off_t>(bytes) > Room(file.fd)) {
    file.refusal = "the body does not fit in the free space";
    return false;
  }
  return true;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
  auto* file = static_cast<FileTarget*>(target);
  const size_t bytes = size * count;
  if (!WithinBounds(*file, bytes)) {
    return 0;
  }
  size_t written = 0;
  while (written < bytes) {
    const ssize_t n = ::write(file->fd, data + written, bytes - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      file->refusal = "the file cannot be written";
      return 0;
    }
    written += static_cast<size_t>(n);
  }
  file->written += static_cast<curl_off_t>(bytes);
  return bytes;
}

// Downloads `url` into `fd` within the bounds of FileTarget.
template <typename TransferFunction>
bool DownloadBounded(TransferFunction transfer, int fd, bool needLength) {
  FileTarget file{fd, needLength};
  const bool ok = transfer(&file);
  if (file.refusal != nullptr) {
    CLOG(ERROR) << "download cut short after " << file.written << " bytes: " << file.refusal;
    return false;
  }
  return ok;
}

template <typename Value>
void SetOption(CURL* curl, CURLoption option, Value value, const char* name) {
  const CURLcode code = curl_easy_setopt(curl, option, value);
  if (code != CURLE_OK) {
    CLOG(ERROR) << "error, " << name << ", code=" << code << ", message=" << curl_easy_strerror(code);
  }
}

constexpr char kHttps[] = "https";
constexpr char kHttp[] = "http";

int AbortOnStop(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return UpdateStop::IsRequested() ? 1 : 0; }

}  // namespace

bool VeskUpdate::Transfer(const std::string& url, WriteCallback write, void* target, long seconds, const char* scheme,
                          void** handle) {
  CLOG(INFO) << "curl start download, url:" << url.substr(0, 2000);
  const std::string prefix = std::string(scheme) + "://";
  if (url.compare(0, prefix.size(), prefix) != 0) {
    CLOG(ERROR) << "refused, not an " << scheme << " url: " << url.substr(0, 300);
    return false;
  }
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    CLOG(ERROR) << "error, curl_easy_init failed";
    return false;
  }
  if (handle != nullptr) {
    *handle = curl;
  }
  SetOption(curl, CURLOPT_URL, url.c_str(), "CURLOPT_URL");
  SetOption(curl, CURLOPT_WRITEFUNCTION, write, "CURLOPT_WRITEFUNCTION");
  SetOption(curl, CURLOPT_WRITEDATA, target, "CURLOPT_WRITEDATA");
  SetOption(curl, CURLOPT_NOSIGNAL, 1L, "CURLOPT_NOSIGNAL");
  SetOption(curl, CURLOPT_FOLLOWLOCATION, 1L, "CURLOPT_FOLLOWLOCATION");
  SetOption(curl, CURLOPT_MAXREDIRS, 5L, "CURLOPT_MAXREDIRS");
  SetOption(curl, CURLOPT_PROTOCOLS_STR, scheme, "CURLOPT_PROTOCOLS_STR");
  SetOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme, "CURLOPT_REDIR_PROTOCOLS_STR");
  SetOption(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds, "CURLOPT_CONNECTTIMEOUT");
  SetOption(curl, CURLOPT_LOW_SPEED_LIMIT, 1L, "CURLOPT_LOW_SPEED_LIMIT");
  SetOption(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds, "CURLOPT_TIMEOUT");
  SetOption(curl, CURLOPT_TIMEOUT, seconds, "CURLOPT_TIMEOUT");
  SetOption(curl, CURLOPT_SSL_VERIFYPEER, 1L, "CURLOPT_SSL_VERIFYPEER");
  SetOption(curl, CURLOPT_SSL_VERIFYHOST, 2L, "CURLOPT_SSL_VERIFYHOST");
  // Progress reports come about once a second even while nothing arrives: a stop ends the transfer.
  SetOption(curl, CURLOPT_XFERINFOFUNCTION, &AbortOnStop, "CURLOPT_XFERINFOFUNCTION");
  SetOption(curl, CURLOPT_NOPROGRESS, 0L, "CURLOPT_NOPROGRESS");
  const std::string caFile = VeskUpdateSettings::CloudCaFile();
  if (!caFile.empty()) {
    SetOption(curl, CURLOPT_CAINFO, caFile.c_str(), "CURLOPT_CAINFO");
  }
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) {
    CLOG(ERROR) << "curl download return false:" << code << " |message:" << curl_easy_strerror(code);
    return false;
  }
  if (status < 200 || status > 299) {
    CLOG(ERROR) << "curl download return false: HTTP status " << status;
    return false;
  }
  return true;
}

bool VeskUpdate::PullData(const std::string& url, std::string& text) {
  QueryTarget target{&text, kMaxQueryBytes};
  const bool ok = Transfer(url, &AppendToText, &target, kQuerySeconds, kHttps);
  if (target.tooLarge) {
    CLOG(ERROR) << "answer larger than " << kMaxQueryBytes << " bytes, dropped";
  }
  return ok && !target.tooLarge;
}

bool VeskUpdate::PullSignature(const std::string& url, std::string& signature, bool fromLan) {
  QueryTarget target{&signature, PackageSignature::kMaxSignatureBytes};
  const bool ok = Transfer(url, &AppendToText, &target, kQuerySeconds, fromLan ? kHttp : kHttps);
  if (target.tooLarge) {
    CLOG(ERROR) << "signature larger than " << PackageSignature::kMaxSignatureBytes << " bytes, dropped";
  }
  return ok && !target.tooLarge;
}

bool VeskUpdate::PullData(const std::string& url, int fd, long seconds) {
  return DownloadBounded(
      [&url, seconds](FileTarget* file) { return Transfer(url, &WriteToFile, file, seconds, kHttps, &file->curl); },
      fd, false);
}

bool VeskUpdate::DownloadFile(const std::string& url, int fd, bool fromLan, long seconds) {
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    CLOG(ERROR) << "open file stream error, url:" << url.substr(0, 300) << ", errno " << errno;
    return false;
  }
  if (!fromLan) {
    return PullData(url, fd, seconds);
  }
  return DownloadBounded(
      [&url, seconds](FileTarget* file) { return Transfer(url, &WriteToFile, file, seconds, kHttp, &file->curl); },
      fd, true);
}
