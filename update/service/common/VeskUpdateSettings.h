#pragma once

#include <string>
#include <vector>

// The update service's own settings in section [VeskUpdate] of "VeskUpdate.ini" in its base
// folder, read on every call. Any thread.
class VeskUpdateSettings {
 public:
  static constexpr int kDefaultRetryPauseSeconds = 10;
  static constexpr int kDefaultUpperReplySeconds = 120;
  static constexpr int kDefaultDownloadSeconds = 1800;

  // The update service's own application key, for its cloud queries and analytics.
  static std::string ServiceAppKey();
  // CloudURL: the https base of the cloud, without a trailing "/"; empty (with a log line) when
  // missing or not https.
  static std::string CloudUrl();
  // CloudCAFile: a CA bundle trusted besides the system's; empty when not set.
  static std::string CloudCaFile();
  // PackageKeyFile: the public key (PEM) that packages must be signed with (PackageSignature);
  // empty when not set, and then no package is taken from an upper service.
  static std::string PackageKeyFile();
  // RetryPauseSeconds: the pause between download attempts, 0 to 3600; the default otherwise.
  static int RetryPauseSeconds();
  // DownloadSeconds: how long the download of one package from the cloud may take, every attempt
  // included, 1 to 86400; the default otherwise.
  static int DownloadSeconds();
  // UpperReplySeconds: how long a lower request waits for the upper service's answer, 1 to 3600;
  // the default otherwise.
  static int UpperReplySeconds();
  // LowerListen: "address:port" of the endpoint that serves lower update services; false when not
  // set or not of that form (logged), and then no such endpoint is opened.
  static bool LowerListen(std::string& address, int& port);
  // LowerPeers: the IPv4 addresses of the lower services this one serves, separated by ",", at most
  // kMaxLowerPeers; each keeps its places on that endpoint however many other addresses connect.
  // Pieces that are no address are dropped (logged).
  static std::vector<std::string> LowerPeers();
  static constexpr size_t kMaxLowerPeers = 64;

 private:
  static std::string Read(const std::string& key);
  // The key as a decimal number from `low` to `high`; `fallback` otherwise.
  static int ReadNumber(const std::string& key, int low, int high, int fallback);
};
