#include "core/analytics/UserAnalytics.h"

#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/analytics/AnalyticsCache.h"
#include "core/analytics/AnalyticsHeader.h"
#include "core/analytics/AnalyticsIdentity.h"
#include "core/utils/CommonUtils.h"
#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"

namespace {

constexpr char kLaunch[] = "launch";
constexpr char kEndpointSetting[] = "AnalyticsURL";
// Shut-down does not wait longer than this for the poster to deliver what is queued.
constexpr auto kUnInitWait = std::chrono::seconds(2);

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
  std::condition_variable_any work;  // records reached the threshold, or the cache waits
  std::condition_variable_any idle;  // the poster has nothing to post
  bool posterStarted = false;
  bool posting = false;
  bool deliverCache = false;
  size_t dropped = 0;  // records dropped since the last log line about it
  std::string appKey;
  std::string appVersion;
  std::string endpoint;
  unsigned threshold = 1;
  Json::Value header;
  std::deque<LaunchRecord> launches;
  std::deque<EventRecord> events;
};

// The poster thread lives as long as the process and may still be in a post when the process
// ends: the state is never destroyed.
State& Library() {
  static State* state = new State;
  return *state;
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
    if (state.endpoint.empty()) {
      return;
    }
    state.deliverCache = true;
    StartPoster();
  }
  state.work.notify_one();
  Accumulate(kLaunch, "");
}

void UserAnalytics::StartPoster() {
  State& state = Library();
  if (state.posterStarted) {
    return;
  }
  try {
    std::thread(&UserAnalytics::RunPoster).detach();
    state.posterStarted = true;
  } catch (const std::system_error& error) {
    CLOG(ERROR) << "no analytics poster thread: " << error.what() << "; records go to the cache at shut-down";
  }
}

void UserAnalytics::RunPoster() {
  State& state = Library();
  std::unique_lock<std::timed_mutex> lock(state.mutex);
  for (;;) {
    state.idle.notify_all();
    state.work.wait(lock, [&state] { return state.deliverCache || ReadyToPost(); });
    const std::string endpoint = state.endpoint;
    state.posting = true;
    if (state.deliverCache) {
      state.deliverCache = false;
      lock.unlock();
      SendCache(endpoint);
    } else {
      const Json::Value envelope = BuildEnvelope();
      // Named under the lock, where every other use of the identity runs.
      const std::string cacheName = AnalyticsIdentity::SessionId(state.appKey);
      lock.unlock();
      bool reached = false;
      if (!Post(endpoint, envelope, reached)) {
        SaveCache(cacheName, envelope);
      }
    }
    lock.lock();
    state.posting = false;
  }
}

bool UserAnalytics::PosterIdle() {
  const State& state = Library();
  return !state.posterStarted || (!state.posting && !state.deliverCache && !ReadyToPost());
}

bool UserAnalytics::ReadyToPost() {
  const State& state = Library();
  return !state.endpoint.empty() && (state.launches.size() >= state.threshold || state.events.size() >= state.threshold);
}

void UserAnalytics::Accumulate(const std::string& name, const std::string& value) {
  State& state = Library();
  {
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
    DropOverflow();
    if (!ReadyToPost()) {
      return;
    }
  }
  state.work.notify_one();
}

void UserAnalytics::UnInit() {
  State& state = Library();
  std::unique_lock<std::timed_mutex> lock(state.mutex, kUnInitWait);
  if (!lock.owns_lock()) {
    CLOG(WARNING) << "the analytics state stays locked; queued records are not cached";
    return;
  }
  if (!state.idle.wait_for(lock, kUnInitWait, [] { return PosterIdle(); })) {
    CLOG(WARNING) << "a post is still running at shut-down; what it carries is cached if it fails";
  }
  while (!state.launches.empty() || !state.events.empty()) {
    SaveCache(AnalyticsIdentity::SessionId(state.appKey), BuildEnvelope());
  }
}

void UserAnalytics::AddLaunchRecord() {
  State& state = Library();
  state.launches.push_back({AnalyticsIdentity::SessionId(state.appKey), AnalyticsIdentity::DateTimeText()});
}

void UserAnalytics::AddEventRecord(const std::string& name, const std::string& value) {
  State& state = Library();
  state.events.push_back({name, AnalyticsIdentity::SessionId(state.appKey), value, AnalyticsIdentity::DateTimeText()});
}

void UserAnalytics::DropOverflow() {
  State& state = Library();
  // A server slower than the records come in (or none answering) must not grow the process.
  while (state.launches.size() + state.events.size() > kMaxQueuedRecords) {
    if (!state.events.empty()) {
      state.events.pop_front();
    } else {
      state.launches.pop_front();
    }
    if (state.dropped++ == 0) {
      CLOG(WARNING) << "the analytics poster falls behind; the oldest records are dropped";
    }
  }
  if (state.dropped > 0 && state.launches.size() + state.events.size() < kMaxQueuedRecords / 2) {
    CLOG(WARNING) << state.dropped << " analytics records were dropped";
    state.dropped = 0;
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

void UserAnalytics::SaveCache(const std::string& name, const Json::Value& envelope) {
  AnalyticsCache::Save(name, WriteJson(envelope));
}

void UserAnalytics::SendCache(const std::string& endpoint) {
  for (const std::string& path : AnalyticsCache::List()) {
    std::string text;
    Json::Value envelope;
    if (!AnalyticsCache::Read(path, text) || !ParseJson(text, envelope)) {
      continue;  // not ours to judge: it stays
    }
    bool reached = false;
    if (Post(endpoint, envelope, reached)) {
      AnalyticsCache::Remove(path);
    } else if (!reached) {
      // The rest waits for the next start rather than for one time-out each.
      VLOG(1) << "analytics service unreachable; cache delivery stopped";
      return;
    }
  }
}

bool UserAnalytics::ParseReply(const std::string& reply) {
  Json::Value value;
  if (!ParseJson(reply, value) || !value.isObject()) {
    return false;
  }
  const Json::Value& message = value["message"];
  return message.isString() && message.asString() == "success";
}
