#include "update/service/endpoints/ZmtpPeer.h"

#include <cstring>

namespace {

constexpr size_t kGreetingSize = 64;
constexpr uint8_t kMoreFlag = 0x01;
constexpr uint8_t kLongFlag = 0x02;
constexpr uint8_t kCommandFlag = 0x04;

std::string ZmtpFrameOf(uint8_t flags, const std::string& body) {
  std::string frame(1, '\0');
  if (body.size() > 255) {
    frame[0] = static_cast<char>(flags | kLongFlag);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(uint64_t{body.size()} >> shift);
  } else {
    frame[0] = static_cast<char>(flags);
    frame += static_cast<char>(body.size());
  }
  return frame + body;
}

std::string ShortText(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

// The value of property `name` in the metadata of a READY command; false when the metadata is cut
// short or does not hold it.
bool ReadyProperty(const std::string& metadata, const std::string& name, std::string& value) {
  size_t at = 0;
  while (at < metadata.size()) {
    const size_t nameLength = static_cast<uint8_t>(metadata[at++]);
    if (metadata.size() - at < nameLength + 4) return false;
    const std::string key = metadata.substr(at, nameLength);
    at += nameLength;
    uint64_t valueLength = 0;
    for (int i = 0; i < 4; ++i) valueLength = valueLength << 8 | static_cast<uint8_t>(metadata[at++]);
    if (metadata.size() - at < valueLength) return false;
    if (key == name) {
      value = metadata.substr(at, valueLength);
      return true;
    }
    at += valueLength;
  }
  return false;
}

}  // namespace

std::string ZmtpPeer::Opening() {
  std::string greeting(kGreetingSize, '\0');
  greeting[0] = '\xff';
  greeting[9] = '\x7f';
  greeting[10] = 3;  // ZMTP 3.0
  std::memcpy(&greeting[12], "NULL", 4);
  const std::string socketType = "ROUTER";
  std::string ready = ShortText("READY") + ShortText("Socket-Type");
  for (int shift = 24; shift >= 0; shift -= 8) ready += static_cast<char>(socketType.size() >> shift);
  return greeting + ZmtpFrameOf(kCommandFlag, ready + socketType);
}

std::string ZmtpPeer::Frames(const std::vector<std::string>& parts) {
  std::string frames;
  for (size_t i = 0; i < parts.size(); ++i) frames += ZmtpFrameOf(i + 1 < parts.size() ? kMoreFlag : 0, parts[i]);
  return frames;
}

bool ZmtpPeer::Take(const char* data, size_t length, std::vector<std::vector<std::string>>& messages,
                    std::string& reply, std::string& why) {
  input_.append(data, length);
  if (stage_ == Stage::kGreeting) {
    if (input_.size() < kGreetingSize) return true;
    if (static_cast<uint8_t>(input_[0]) != 0xff || input_[9] != '\x7f' || input_[10] < 3) {
      why = "no ZMTP 3 greeting";
      return false;
    }
    if (input_.compare(12, 20, std::string("NULL") + std::string(16, '\0')) != 0) {
      why = "a security mechanism other than NULL";
      return false;
    }
    input_.erase(0, kGreetingSize);
    stage_ = Stage::kReady;
  }
  bool broken = false;
  while (TakeFrame(messages, reply, why, broken)) {
  }
  input_.erase(0, taken_);
  taken_ = 0;
  return !broken;
}

bool ZmtpPeer::TakeFrame(std::vector<std::vector<std::string>>& messages, std::string& reply, std::string& why,
                         bool& broken) {
  const size_t left = input_.size() - taken_;
  if (left == 0) return false;
  const char* frame = input_.data() + taken_;
  const auto flags = static_cast<uint8_t>(frame[0]);
  const size_t headSize = flags & kLongFlag ? 9 : 2;
  if (left < headSize) return false;
  uint64_t bodySize = 0;
  for (size_t i = 1; i < headSize; ++i) bodySize = bodySize << 8 | static_cast<uint8_t>(frame[i]);
  const bool command = (flags & kCommandFlag) != 0;
  if ((flags & ~(kMoreFlag | kLongFlag | kCommandFlag)) != 0 || (command && (flags & kMoreFlag)) ||
      (stage_ == Stage::kReady && !command)) {
    why = "a frame ZMTP does not allow here";
    broken = true;
    return false;
  }
  // Commands are single frames; the parts of a message are bounded together.
  const uint64_t counted = (command ? 0 : messageBytes_) + headSize;
  if (bodySize > maxMessageBytes_ || counted + bodySize > maxMessageBytes_) {
    why = "a message over " + std::to_string(maxMessageBytes_) + " bytes";
    broken = true;
    return false;
  }
  if (left - headSize < bodySize) return false;
  std::string body(frame + headSize, bodySize);
  taken_ += headSize + bodySize;
  if (command) {
    broken = !TakeCommand(body, reply, why);
    return !broken;
  }
  messageBytes_ = counted + bodySize;
  if (parts_.size() < kKeptParts) parts_.push_back(std::move(body));
  if (!(flags & kMoreFlag)) {
    messages.push_back(std::move(parts_));
    parts_.clear();
    messageBytes_ = 0;
  }
  return true;
}

bool ZmtpPeer::TakeCommand(const std::string& body, std::string& reply, std::string& why) {
  const size_t nameLength = body.empty() ? 0 : static_cast<uint8_t>(body[0]);
  const std::string name = body.substr(body.empty() ? 0 : 1, nameLength);
  const std::string data = body.size() > nameLength + 1 ? body.substr(nameLength + 1) : std::string();
  if (stage_ == Stage::kReady) {
    std::string socketType;
    if (name != "READY" || !ReadyProperty(data, "Socket-Type", socketType)) {
      why = "no READY command";
      return false;
    }
    // A REQ socket puts an empty part before its request and waits for an answer behind one: it
    // would hold its connection for nothing. Only the applications' DEALERs (and ROUTERs) are served.
    if (socketType != "DEALER" && socketType != "ROUTER") {
      why = "a " + socketType.substr(0, 32) + " socket is not served";
      return false;
    }
    stage_ = Stage::kTraffic;
    return true;
  }
  if (name == "ERROR") {
    why = "the peer sent ERROR";
    return false;
  }
  if (name == "PING" && data.size() >= 2) {
    // Heartbeats: the PONG carries the PING's context back (at most 16 bytes).
    reply += ZmtpFrameOf(kCommandFlag, ShortText("PONG") + data.substr(2, 16));
  }
  return true;
}
