#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "update/service/apps/UpdateInfo.h"

// The update service's HTTP layer and its two cloud queries, on libcurl. Only https is spoken to
// the cloud, redirects included, with the peer's certificate and host name checked against the
// system's CAs and the CloudCAFile setting; packages may carry a signature besides
// (PackageSignature). Every call blocks its thread and uses a handle of its own; any thread, after
// curl_global_init.
class VeskUpdate {
 public:
  static constexpr long kConnectTimeoutSeconds = 15;
  // A transfer slower than 1 byte/s for this long is given up.
  static constexpr long kStallSeconds = 60;
  // A query's answer is at most this long and must be complete within kQuerySeconds.
  static constexpr size_t kMaxQueryBytes = 64 * 1024;
  static constexpr long kQuerySeconds = 30;

  // GET `url` into `text` (a query). False on a transfer error, a status other than 2xx, an answer
  // over kMaxQueryBytes or a url that is not https.
  static bool PullData(const std::string& url, std::string& text);
  // GET `url` into the open file `fd` (a download), with the same rules but complete within
  // `seconds`. The body may not outgrow the length the server announced, nor leave less than
  // kKeptFreeShare of the file system's space free.
  static bool PullData(const std::string& url, int fd, long seconds);
  // Empties the file `fd`, then downloads `url` into it within `seconds`. `fromLan`: the url is
  // plain http, the package web server of an upper update service on the LAN, and the server must
  // announce the body's length; nothing vouches for those bytes but the package's signature, which
  // the caller checks before the file is used.
  static bool DownloadFile(const std::string& url, int fd, bool fromLan, long seconds);
  // GET the signature at `url` (https, or plain http with `fromLan`), at most
  // PackageSignature::kMaxSignatureBytes long.
  static bool PullSignature(const std::string& url, std::string& signature, bool fromLan);
  // A download leaves at least this share of its file system free (1/20).
  static constexpr int kKeptFreeShare = 20;

  // The update query. True when the cloud answered, with info.hasUpdate telling whether there is
  // an update; false on a failed transfer, an answer without "hasUpdate", or an update that lacks
  // one of downloadUrl, fileMd5, originVersionCode, targetVersionCode and name.
  static bool GetUpdateInfoFromUrl(const std::string& url, UpdateInfo& info);
  // The restore-software list that the cloud publishes as online configuration.
  static bool QueryCirrovaOnlineConfig(std::string& document);

  // The cloud's flat answer: split at every ",", each piece at its first ":"; '"', '\', '{' and
  // '}' trimmed from both ends of key and value; the first value of a key wins.
  static std::map<std::string, std::string> ParseFlatAnswer(const std::string& body);

 private:
  using WriteCallback = size_t (*)(char* data, size_t size, size_t count, void* target);
  // `scheme` is the only protocol spoken, redirects included; the transfer ends after `seconds`.
  // `handle`, when given, receives the transfer's curl handle for `write` to ask about the answer
  // while it arrives.
  static bool Transfer(const std::string& url, WriteCallback write, void* target, long seconds, const char* scheme,
                       void** handle = nullptr);
};
