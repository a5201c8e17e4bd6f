#include "platform/airplay/SenderOperations.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/log/Log.h"

namespace airplaylib {
namespace {

std::atomic<int> logLevel{0};
std::atomic<airplay_log_fn> logFunction{nullptr};

std::string Hex(const unsigned char* bytes, size_t size) {
  std::string text;
  char digits[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

Json::Value Result(bool ok) {
  Json::Value reply;
  reply["ok"] = ok;
  return reply;
}

Json::Value Missing(const std::string& what) {
  Json::Value reply = Result(false);
  reply["error"] = what;
  return reply;
}

uint32_t Value32(const Json::Value& header, const char* key) {
  const Json::Value& v = header[key];
  return v.isUInt() ? v.asUInt() : (v.isInt() ? static_cast<uint32_t>(v.asInt()) : 0u);
}

int IntOf(const Json::Value& header, const char* key, int fallback) {
  const Json::Value& v = header[key];
  return v.isInt() ? v.asInt() : fallback;
}

}  // namespace

void LibraryLog::Set(int level, airplay_log_fn logger) {
  logLevel = level;
  logFunction = logger;
}

int LibraryLog::Level() { return logLevel; }

void LibraryLog::Write(unsigned level, const char* text) {
  airplay_log_fn logger = logFunction.load();
  if (logger != nullptr) {
    logger(level, text);
  }
}

SenderOperations::SenderOperations(const AirPlayServerConfig& config, const Callbacks& callbacks, int value0,
                                   int value1, int value2)
    : callbacks_(callbacks),
      name_(config.device_name != nullptr ? config.device_name : ""),
      uuid_(config.device_uuid != nullptr ? config.device_uuid : ""),
      values_{value0, value1, value2} {
  std::memcpy(deviceId_, config.device_id, sizeof deviceId_);
  std::memcpy(edid_, config.edid, sizeof edid_);
}

void SenderOperations::Record(const std::string& call) {
  std::lock_guard<std::mutex> lock(callsMutex_);
  calls_.push_back(call);
}

bool SenderOperations::Run(const Json::Value& header, const std::vector<uint8_t>& payload, Json::Value& reply,
                           std::string& error) {
  if (!header.isObject() || !header["op"].isString()) {
    error = "header without an operation";
    return false;
  }
  const std::string op = header["op"].asString();
  static const std::set<std::string> known = {
      "info", "calls", "publish", "remove", "create", "destroy", "mirror_open", "mirror_config", "mirror_data",
      "mirror_close", "audio_open", "audio_data", "audio_volume", "audio_close", "url_play", "url_stop", "log"};
  if (known.count(op) == 0) {
    error = "unknown operation";
    return false;
  }
  std::lock_guard<std::mutex> lock(runMutex_);
  if (op == "info") {
    reply = Info();
  } else if (op == "calls") {
    reply = Result(true);
    reply["calls"] = Json::arrayValue;
    std::lock_guard<std::mutex> callsLock(callsMutex_);
    for (const std::string& call : calls_) {
      reply["calls"].append(call);
    }
  } else if (op == "publish") {
    reply = Publish(header);
  } else if (op == "remove") {
    reply = Result(callbacks_.remove != nullptr && header["key"].isString() &&
                   callbacks_.remove(header["key"].asCString()) != 0);
  } else if (op == "create") {
    reply = Create(header);
  } else if (op == "destroy") {
    size_t index = 0;
    AirPlayServiceDescriptor* descriptor = Find(header, &index);
    if (descriptor == nullptr) {
      reply = Missing("no such service");
    } else {
      services_[index].live = false;
      callbacks_.destroy(descriptor);
      reply = Result(true);
    }
  } else if (op.rfind("mirror_", 0) == 0) {
    reply = Mirror(op, header, payload);
  } else if (op.rfind("audio_", 0) == 0) {
    reply = Audio(op, header, payload);
  } else if (op == "url_play" || op == "url_stop") {
    reply = Playback(op, header);
  } else {
    const unsigned level = header["level"].isUInt() ? header["level"].asUInt() : 0u;
    LibraryLog::Write(level, header["text"].isString() ? header["text"].asCString() : "");
    reply = Result(true);
  }
  return true;
}

Json::Value SenderOperations::Info() const {
  Json::Value reply = Result(true);
  reply["id"] = Hex(deviceId_, sizeof deviceId_);
  reply["edid"] = Hex(edid_, sizeof edid_);
  reply["name"] = name_;
  reply["uuid"] = uuid_;
  for (int value : values_) {
    reply["values"].append(value);
  }
  reply["logger_level"] = LibraryLog::Level();
  return reply;
}

Json::Value SenderOperations::Publish(const Json::Value& header) {
  const Json::Value& txt = header["txt"];
  if (!header["key"].isString() || !txt.isArray() || callbacks_.publish == nullptr) {
    return Missing("publish needs a key and a txt list");
  }
  std::vector<std::string> texts;
  for (const Json::Value& item : txt) {
    if (!item.isArray() || item.size() != 2 || !item[0].isString() || !item[1].isString()) {
      return Missing("a txt item is a [key, value] pair of texts");
    }
    texts.push_back(item[0].asString());
    texts.push_back(item[1].asString());
  }
  std::vector<AirPlayTxtItem> items(txt.size());
  for (size_t i = 0; i < items.size(); ++i) {
    items[i] = {texts[2 * i].c_str(), texts[2 * i + 1].c_str()};
  }
  const std::string key = header["key"].asString();
  const std::string second = header["second"].isString() ? header["second"].asString() : "";
  const std::string name = header["name"].isString() ? header["name"].asString() : "";
  return Result(callbacks_.publish(key.c_str(), second.c_str(), name.c_str(), items.data(),
                                   static_cast<int>(items.size()), IntOf(header, "port", 0)) != 0);
}

Json::Value SenderOperations::Create(const Json::Value& header) {
  if (!header["name"].isString() || callbacks_.create == nullptr) {
    return Missing("create needs a name");
  }
  const std::string name = header["name"].asString();
  AirPlayServiceDescriptor* descriptor = callbacks_.create(name.c_str());
  Json::Value reply = Result(descriptor != nullptr);
  if (descriptor == nullptr) {
    return reply;
  }
  for (size_t i = 0; i < services_.size(); ++i) {
    if (services_[i].live && services_[i].descriptor == descriptor) {
      reply["handle"] = static_cast<Json::UInt64>(i + 1);
      return reply;
    }
  }
  services_.push_back({descriptor, name, true});
  reply["handle"] = static_cast<Json::UInt64>(services_.size());
  return reply;
}

AirPlayServiceDescriptor* SenderOperations::Find(const Json::Value& header, size_t* index) {
  if (header["handle"].isUInt64()) {
    const Json::UInt64 handle = header["handle"].asUInt64();
    if (handle >= 1 && handle <= services_.size() && services_[handle - 1].live) {
      *index = handle - 1;
      return services_[*index].descriptor;
    }
    return nullptr;
  }
  if (!header["name"].isString()) {
    return nullptr;
  }
  for (size_t i = services_.size(); i-- > 0;) {
    if (services_[i].live && services_[i].name == header["name"].asString()) {
      *index = i;
      return services_[i].descriptor;
    }
  }
  return nullptr;
}

Json::Value SenderOperations::Mirror(const std::string& op, const Json::Value& header,
                                     const std::vector<uint8_t>& payload) {
  size_t index = 0;
  AirPlayServiceDescriptor* descriptor = Find(header, &index);
  if (descriptor == nullptr || descriptor->mirror == nullptr) {
    return Missing("no such service");
  }
  airplay_mirror_callbacks* table = descriptor->mirror;
  Json::Value reply = Result(true);
  if (op == "mirror_open") {
    const AirPlayMirrorConfig config = table->get_config(table);
    reply["frame_rate"] = config.frame_rate;
    reply["width"] = config.width;
    reply["height"] = config.height;
    reply["scale"] = config.scale;
    reply["ok"] = table->open(table) != nullptr;
  } else if (op == "mirror_close") {
    table->close(table);
  } else {
    AirPlayMirrorPacket packet{};
    const int fallback = op == "mirror_config" ? AIRPLAY_MIRROR_CODEC_CONFIG : AIRPLAY_MIRROR_DATA;
    packet.type = static_cast<unsigned char>(IntOf(header, "type", fallback));
    packet.value_a = Value32(header, "a");
    packet.value_b = Value32(header, "b");
    packet.payload = payload.data();
    packet.length = static_cast<int32_t>(payload.size());
    table->data(table, &packet);
  }
  return reply;
}

Json::Value SenderOperations::Audio(const std::string& op, const Json::Value& header,
                                    const std::vector<uint8_t>& payload) {
  size_t index = 0;
  AirPlayServiceDescriptor* descriptor = Find(header, &index);
  if (descriptor == nullptr || descriptor->audio == nullptr) {
    return Missing("no such service");
  }
  airplay_audio_callbacks* table = descriptor->audio;
  Json::Value reply = Result(true);
  if (op == "audio_open") {
    reply["result"] = table->open(table, IntOf(header, "format", 0), IntOf(header, "second", 0),
                                  IntOf(header, "frames", 0));
  } else if (op == "audio_close") {
    table->close(table);
  } else if (op == "audio_data") {
    table->data(table, payload.data(), static_cast<int>(payload.size()), Value32(header, "a"), Value32(header, "b"));
  } else {
    table->volume(table, header["volume"].isNumeric() ? header["volume"].asFloat() : 0.0f);
  }
  return reply;
}

Json::Value SenderOperations::Playback(const std::string& op, const Json::Value& header) {
  size_t index = 0;
  AirPlayServiceDescriptor* descriptor = Find(header, &index);
  const bool audio = header["kind"].isString() && header["kind"].asString() == "audio";
  airplay_playback_callbacks* table =
      descriptor == nullptr ? nullptr : (audio ? descriptor->audio_playback : descriptor->video_playback);
  if (table == nullptr) {
    return Missing("no such service");
  }
  Json::Value reply = Result(true);
  if (op == "url_play") {
    const std::string url = header["url"].isString() ? header["url"].asString() : "";
    reply["result"] =
        table->play(table, url.c_str(), header["position"].isNumeric() ? header["position"].asFloat() : 0.0f) != 0;
  } else {
    table->stop(table);
  }
  return reply;
}

}  // namespace airplaylib
