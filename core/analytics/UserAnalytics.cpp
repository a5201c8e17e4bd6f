#include "core/analytics/UserAnalytics.h"

#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <deque>
#include <mutex>

#include "core/analytics/AnalyticsCache.h"
#include "core/analytics/AnalyticsHeader.h"
#include "core/analytics/AnalyticsIdentity.h"
#include "core/utils/CommonUtils.h"
#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"

namespace {

constexpr char kLaunch[] = "launch";
constexpr char kEndpointSetting[] = "AnalyticsURL";
// Shut-down does not wait longer than this for a post in progress.
constexpr auto kUnInitLockWait = std::chrono::seconds(2);

struct LaunchRecord {
  std::string sessionId;
  std::string dateTime;
};

struct EventRecord {
  std::string eventId;
  std::string sessionId;
  std::string value;
  std::string dateTime;
};

struct State {
  std::timed_mutex mutex;
  std::string appKey;
  std::string appVersion;
  std::string endpoint;
  unsigned threshold = 1;
  Json::Value header;
  std::deque<LaunchRecord> launches;
  std::deque<EventRecord> events;
};

State& Library() {
  static State state;
  return state;
}

std::string ReadEndpoint() {
  std::string url = CommonUtils::ReadInstallRegistryValue(kEndpointSetting);
  while (!url.empty() && url.back() == '/') {
    url.pop_back();
  }
  return url;
}

std::string WriteJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "\t";
  return Json::writeString(builder, value);
}

bool ParseJson(const std::string& text, Json::Value& value) { return JsonTextReader::Parse(text, value); }

}  // namespace

void UserAnalytics::Init(const std::string& appKey, const std::string& appVersion, unsigned threshold) {
  State& state = Library();
  Json::Value header = AnalyticsHeader::Build(appKey, appVersion);
  {
    std::lock_guard<std::timed_mutex> lock(state.mutex);
    state.appKey = appKey;
    state.appVersion = appVersion;
    state.threshold = threshold < 1 ? 1 : threshold;
    state.header = std::move(header);
    state.endpoint = ReadEndpoint();
  }
  SendCache();
  Accumulate(kLaunch, "");
}

void UserAnalytics::Accumulate(const std::string& name, const std::string& value) {
  State& state = Library();
  std::lock_guard<std::timed_mutex> lock(state.mutex);
  if (state.endpoint.empty()) {
    VLOG(1) << "no analytics address is set; dropped " << name;
    return;
  }
  if (name == kLaunch) {
    AddLaunchRecord();
  } else {
    AddEventRecord(name, value);
  }
}

void UserAnalytics::UnInit() {
  State& state = Library();
  std::unique_lock<std::timed_mutex> lock(state.mutex, kUnInitLockWait);
  if (!lock.owns_lock()) {
    CLOG(WARNING) << "a post is still running; queued records are not cached";
    return;
  }
  while (!state.launches.empty() || !state.events.empty()) {
    SaveCache(BuildEnvelope());
  }
}

void UserAnalytics::AddLaunchRecord() {
  State& state = Library();
  state.launches.push_back({AnalyticsIdentity::SessionId(state.appKey), AnalyticsIdentity::DateTimeText()});
  if (state.launches.size() >= state.threshold) {
    Flush();
  }
}

void UserAnalytics::AddEventRecord(const std::string& name, const std::string& value) {
  State& state = Library();
  state.events.push_back({name, AnalyticsIdentity::SessionId(state.appKey), value, AnalyticsIdentity::DateTimeText()});
  if (state.events.size() >= state.threshold) {
    Flush();
  }
}

void UserAnalytics::Flush() {
  const Json::Value envelope = BuildEnvelope();
  bool reached = false;
  if (!Post(envelope, reached)) {
    SaveCache(envelope);
  }
}

Json::Value UserAnalytics::BuildEnvelope() {
  State& state = Library();
  size_t allowance = state.threshold;
  Json::Value envelope(Json::objectValue);
  if (!state.launches.empty()) {
    Json::Value& launches = envelope["launch"] = Json::Value(Json::arrayValue);
    for (; allowance > 0 && !state.launches.empty(); --allowance) {
      const LaunchRecord& record = state.launches.front();
      Json::Value item(Json::objectValue);
      item["session_id"] = record.sessionId;
      item["datetime"] = record.dateTime;
      launches.append(item);
      state.launches.pop_front();
    }
  }
  if (allowance > 0 && !state.events.empty()) {
    Json::Value& events = envelope["body"]["event"] = Json::Value(Json::arrayValue);
    for (; allowance > 0 && !state.events.empty(); --allowance) {
      const EventRecord& record = state.events.front();
      Json::Value item(Json::objectValue);
      item["session_id"] = record.sessionId;
      item["event_id"] = record.eventId;
      if (!record.value.empty()) {
        item["event_value"] = record.value;
      }
      item["datetime"] = record.dateTime;
      events.append(item);
      state.events.pop_front();
    }
  } else {
    envelope["body"] = "";
  }
  envelope["header"] = state.header;
  return envelope;
}

void UserAnalytics::SaveCache(const Json::Value& envelope) {
  AnalyticsCache::Save(AnalyticsIdentity::SessionId(Library().appKey), WriteJson(envelope));
}

void UserAnalytics::SendCache() {
  {
    State& state = Library();
    std::lock_guard<std::timed_mutex> lock(state.mutex);
    if (state.endpoint.empty()) {
      return;
    }
  }
  for (const std::string& path : AnalyticsCache::List()) {
    std::string text;
    Json::Value envelope;
    if (!AnalyticsCache::Read(path, text) || !ParseJson(text, envelope)) {
      continue;  // not ours to judge: it stays
    }
    bool reached = false;
    if (Post(envelope, reached)) {
      AnalyticsCache::Remove(path);
    } else if (!reached) {
      // The rest waits for the next start rather than for one time-out each.
      VLOG(1) << "analytics service unreachable; cache delivery stopped";
      return;
    }
  }
}

std::string UserAnalytics::Endpoint() {
  // Written only by Init, which runs before any post.
  return Library().endpoint;
}

bool UserAnalytics::ParseReply(const std::string& reply) {
  Json::Value value;
  if (!ParseJson(reply, value) || !value.isObject()) {
    return false;
  }
  const Json::Value& message = value["message"];
  return message.isString() && message.asString() == "success";
}
