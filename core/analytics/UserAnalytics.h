#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>

// The client of the maker's usage analytics service. Keeps a description of this device, queues
// launch and event records, and posts them as JSON envelopes; an envelope that cannot be delivered
// waits in the cache for the next start. The service's address is the installation's
// "AnalyticsURL" value; without one every record is dropped. Posts (and the delivery of the cache)
// run on a poster thread of their own, started by the first Init: a slow or silent analytics server
// holds no caller (the update service accumulates on its request threads). Process-wide state under
// one lock that no post holds: Init runs before any record is accumulated; Accumulate and UnInit may
// come from any thread.
class UserAnalytics {
 public:
  // Every request gives up after these, so a dead server holds a post for no longer.
  static constexpr long kConnectTimeoutSeconds = 10;
  static constexpr long kTransferTimeoutSeconds = 30;
  // Records waiting for the poster beyond these are dropped, oldest first, with a log line.
  static constexpr size_t kMaxQueuedRecords = 200;

  // Stores the key, version and threshold (at least 1), builds the header, has the cache delivered,
  // then records a launch.
  static void Init(const std::string& appKey, const std::string& appVersion, unsigned threshold);
  // "launch" queues a launch record, any other name an event with that value; a queue that
  // reaches the threshold is handed to the poster.
  static void Accumulate(const std::string& name, const std::string& value);
  // Waits briefly for the poster to deliver what is queued, then moves the rest into the cache.
  static void UnInit();

  // True only for a JSON object whose "message" is the text "success".
  static bool ParseReply(const std::string& reply);

 private:
  static void StartPoster();
  static void RunPoster();
  // Under the state's lock.
  static bool ReadyToPost();
  static bool PosterIdle();
  static void AddLaunchRecord();
  static void AddEventRecord(const std::string& name, const std::string& value);
  static void DropOverflow();
  static Json::Value BuildEnvelope();
  // `name` is the session id the cache file is named after.
  static void SaveCache(const std::string& name, const Json::Value& envelope);
  static void SendCache(const std::string& endpoint);
  // `reached` tells whether the server answered at all.
  static bool Post(const std::string& endpoint, const Json::Value& envelope, bool& reached);
  static size_t WriteReplyCallback(char* data, size_t size, size_t count, void* reply);
};
