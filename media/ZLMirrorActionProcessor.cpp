#include "media/ZLMirrorActionProcessor.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include <json/json.h>

#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "platform/json/JsonMembers.h"
#include "core/utils/JsonText.h"
#include "media/SteadyMs.h"
#include "media/ZLCaptureManager.h"
#include "media/ZLH264Encoder.h"
#include "media/ZLRTPHandler.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

namespace {

constexpr int kMaxBandwidth = 100000;

}  // namespace

ZLMirrorActionProcessor::~ZLMirrorActionProcessor() { WaitProbeEnded(); }

PhoneFeature::Claims ZLMirrorActionProcessor::Takes() const { return {{{3, {}}}, {}}; }

void ZLMirrorActionProcessor::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }

void ZLMirrorActionProcessor::OnNotification(const std::string& name, void*) {
  if (name == kAllClientsDisconnectedNotification) {
    keepAwake_.Release();
  }
}

void ZLMirrorActionProcessor::SetProbeSender(ProbeSender sender) {
  std::lock_guard<std::mutex> lock(handInMutex_);
  probeSender_ = std::move(sender);
}

void ZLMirrorActionProcessor::SetAnnotationStopper(std::function<void()> stopper) {
  std::lock_guard<std::mutex> lock(handInMutex_);
  annotationStopper_ = std::move(stopper);
}

void ZLMirrorActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  const int cmd = packet.GetCmd();
  CLOG(INFO) << "act 3 cmd " << cmd;
  switch (cmd) {
    case 0:
      StartSending(packet);
      break;
    case 1:
      StopSending();
      break;
    case 6:
      Reply(packet, 20, "width", "1920", "height", "1080");
      break;
    case 8:
      break;  // the phone's bitrate changes nothing
    case 23:
      Probe(packet);
      break;
    case 24: {
      uint64_t bandwidth = 0;
      if (MemberDecimal(packet.Value(), "bandwidth", bandwidth) && bandwidth >= 1 && bandwidth <= kMaxBandwidth) {
        ZLH264Encoder::GetInstance()->SetBitrate(static_cast<int>(bandwidth));
      } else {
        CLOG(WARNING) << "bandwidth outside 1-" << kMaxBandwidth << " ignored";
      }
      break;
    }
    case 25:
      AnswerDelay(packet);
      break;
    default:
      break;
  }
}

void ZLMirrorActionProcessor::StartSending(const ZLJsonPacket& packet) {
  ZLCaptureManager* capture = ZLCaptureManager::GetInstance();
  ZLH264Encoder* encoder = ZLH264Encoder::GetInstance();
  ZLRTPHandler* stream = ZLRTPHandler::GetInstance();
  stream->SetOnConnected([encoder] { encoder->RequestKeyFrame(); });
  capture->RefreshScreenSize();
  stream->SetDestination(packet.GetPeerIp(), packet.GetLocalIp(), streamPort_);
  stream->Connect();
  capture->Start();
  encoder->Start();
  NotificationCenter::Instance()->PostNotification(ModeStartNotification, const_cast<char*>(kMirrorAction));
  keepAwake_.Hold();
}

void ZLMirrorActionProcessor::StopSending() {
  ZLH264Encoder::GetInstance()->WaitStopped();
  ZLCaptureManager::GetInstance()->Stop();
  NotificationCenter::Instance()->PostNotification(ModeStopNotification, const_cast<char*>(kMirrorAction));
  keepAwake_.Release();
  std::function<void()> stopper;
  {
    std::lock_guard<std::mutex> lock(handInMutex_);
    stopper = annotationStopper_;
  }
  if (stopper) {
    stopper();
  }
}

void ZLMirrorActionProcessor::Probe(const ZLJsonPacket& packet) {
  const Json::Value& value = packet.Value();
  const Json::Value& accept = value.isObject() ? value["accept"] : Json::Value::nullSingleton();
  if (!accept.isString() || accept.asString() != "true") {
    return;
  }
  uint64_t port = 0;
  if (!MemberDecimal(value, "port", port) || port < 1 || port > 65535) {
    CLOG(WARNING) << "probe port outside 1-65535 ignored";
    return;
  }
  ProbeSender sender;
  {
    std::lock_guard<std::mutex> lock(handInMutex_);
    sender = probeSender_;
  }
  if (!sender) {
    CLOG(WARNING) << "no probe sender";
    return;
  }
  std::lock_guard<std::mutex> lock(probeMutex_);
  if (probing_) {
    CLOG(WARNING) << "a probe runs already; this one is dropped";
    return;
  }
  if (probe_.joinable()) {
    probe_.join();
  }
  probing_ = true;
  probe_ = std::thread([this, sender, phone = packet.GetPeerIp(), local = packet.GetLocalIp(), port] {
    const int result = sender(kProbeBlocks, phone, static_cast<uint16_t>(port), local);
    CLOG(INFO) << "probe to " << phone << ":" << port << " ended with " << result;
    probing_ = false;
  });
}

void ZLMirrorActionProcessor::WaitProbeEnded() {
  std::lock_guard<std::mutex> lock(probeMutex_);
  if (probe_.joinable()) {
    probe_.join();
  }
}

void ZLMirrorActionProcessor::AnswerDelay(const ZLJsonPacket& packet) {
  uint64_t timestamp = 0;
  const bool sampled = MemberDecimal(packet.Value(), "timestamp", timestamp);
  const int64_t delay = SteadyMs() - static_cast<int64_t>(std::min<uint64_t>(timestamp, INT64_MAX));
  if (sampled) {
    ZLH264Encoder* encoder = ZLH264Encoder::GetInstance();
    encoder->AddDelaySample(static_cast<int>(std::clamp<int64_t>(delay, INT_MIN, INT_MAX)));
    if (encoder->IsNetworkSlow()) {
      encoder->ReduceBitrate();
    }
  } else {
    CLOG(WARNING) << "timestamp is not decimal; answered, not sampled";
  }
  Reply(packet, 4, "delay", std::to_string(delay), nullptr, {});
}

void ZLMirrorActionProcessor::Reply(const ZLJsonPacket& packet, int cmd, const char* key1, const std::string& text1,
                                    const char* key2, const std::string& text2) {
  Json::Value reply;
  reply["act"] = 3;
  reply["cmd"] = cmd;
  reply[key1] = text1;
  if (key2 != nullptr) {
    reply[key2] = text2;
  }
  Phone().SendJson(packet.GetPeerIp(), StyledJson(reply), packet.GetLocalIp());
}
