#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>

// The client of the maker's usage analytics service. Keeps a description of this device, queues
// launch and event records, and posts them as JSON envelopes; an envelope that cannot be delivered
// waits in the cache for the next start. The service's address is the installation's
// "AnalyticsURL" value; without one every record is dropped. Process-wide state under one lock:
// Init runs once on the analytics thread before any record is accumulated; Accumulate and UnInit
// may come from any thread.
class UserAnalytics {
 public:
  // Every request gives up after these, so a dead server holds no event or shut-down for long.
  static constexpr long kConnectTimeoutSeconds = 10;
  static constexpr long kTransferTimeoutSeconds = 30;

  // Stores the key, version and threshold (at least 1), builds the header, delivers the cache,
  // then records a launch.
  static void Init(const std::string& appKey, const std::string& appVersion, unsigned threshold);
  // "launch" queues a launch record, any other name an event with that value; a queue that
  // reaches the threshold is posted.
  static void Accumulate(const std::string& name, const std::string& value);
  // Moves whatever is still queued into the cache, without posting.
  static void UnInit();

  // True only for a JSON object whose "message" is the text "success".
  static bool ParseReply(const std::string& reply);

 private:
  static void AddLaunchRecord();
  static void AddEventRecord(const std::string& name, const std::string& value);
  static void Flush();
  static Json::Value BuildEnvelope();
  static void SaveCache(const Json::Value& envelope);
  static void SendCache();
  // `reached` tells whether the server answered at all.
  static bool Post(const Json::Value& envelope, bool& reached);
  static std::string Endpoint();
  static size_t WriteReplyCallback(char* data, size_t size, size_t count, void* reply);
};
