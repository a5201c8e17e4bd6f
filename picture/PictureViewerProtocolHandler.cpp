#include "picture/PictureViewerProtocolHandler.h"

#include "core/notify/Singleton.h"
#include "core/utils/JsonText.h"
#include "core/utils/PhoneMessage.h"
#include "phone/features/workqueue/BoundedBlockingQueue.h"
#include "phone/features/workqueue/TaskThread.h"
#include "phone/link/network/PhoneLink.h"
#include "picture/PictureViewerController.h"
#include "platform/log/Log.h"

namespace {

constexpr int kPictureViewerAct = 11;
constexpr uint8_t kPenDownPicturePage = 0xF4;
constexpr uint8_t kPenDownFullPicture = 0xF7;

}  // namespace

PictureViewerProtocolHandler::PictureViewerProtocolHandler()
    : queue_(std::make_unique<BoundedBlockingQueue>()),
      sender_(std::make_unique<TaskThread>(
          [this](Ipv4Address& phoneIp, Ipv4Address& localIp) {
            phoneIp = Phone().ClientIp();
            localIp = Phone().LocalIp();
          },
          [this](Ipv4Address phoneIp, const std::string& json, Ipv4Address localIp) {
            return Phone().SendJson(phoneIp, json, localIp);
          })) {
  sender_->Start(queue_.get());
}

PictureViewerProtocolHandler::~PictureViewerProtocolHandler() { sender_->Stop(); }

void PictureViewerProtocolHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

void PictureViewerProtocolHandler::ProcessBytePacket(const CommandPacket& packet) {
  CLOG(WARNING) << "not available";
}

PhoneFeature::Claims PictureViewerProtocolHandler::Takes() const { return {{{11, {}}}, {{0xF4, 0xF9}}}; }

void PictureViewerProtocolHandler::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }

void PictureViewerProtocolHandler::OnByteCommand(const CommandPacket& packet) { ProcessBytePacket(packet); }

void PictureViewerProtocolHandler::OnPhoneGone() { Singleton<PictureViewerController>::Instance()->ClearThumbnailCache(); }

void PictureViewerProtocolHandler::Queue(const Json::Value& report) {
  if (!Phone().IsClientConnected()) {
    return;
  }
  queue_->Push(StyledJson(report));
}

void PictureViewerProtocolHandler::SendAnnotationEnabled(int type, bool enable) {
  CLOG(INFO) << "type=" << type << " enable=" << enable;
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, 25);
  report["type"] = type;
  report["enable"] = enable;
  Queue(report);
}

void PictureViewerProtocolHandler::SendAnnotationCleared() {
  CLOG(INFO) << "annotation cleared";
  Queue(PhoneMessage::Make(kPictureViewerAct, 34));
}

void PictureViewerProtocolHandler::SendPenColor(int color) {
  CLOG(INFO) << "color=" << color;
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, 32);
  report["color"] = color;
  Queue(report);
}

void PictureViewerProtocolHandler::SendUndoStep(int step) {
  CLOG(INFO) << "step=" << step;
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, 33);
  report["step"] = step;
  Queue(report);
}

void PictureViewerProtocolHandler::SendViewerClosed(int type) {
  CLOG(INFO) << "type=" << type;
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, 24);
  report["type"] = type;
  Queue(report);
}

void PictureViewerProtocolHandler::SendViewerState(int state) {
  CLOG(INFO) << "state=" << state;
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, 30);
  report["state"] = state;
  Queue(report);
}

void PictureViewerProtocolHandler::SendHistoryPosition(unsigned position, bool result) {
  CLOG(INFO) << "position=" << position << " result=" << result;
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, 31);
  report["position"] = position;
  report["result"] = result;
  Queue(report);
}

void PictureViewerProtocolHandler::SendMagnify(int type, float ratio, int x, int y) {
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, 26);
  report["type"] = type;
  report["ratio"] = ratio;
  report["x"] = x;
  report["y"] = y;
  Queue(report);
}

void PictureViewerProtocolHandler::SendFullPictureOpened(unsigned position) {
  CLOG(INFO) << "position=" << position;
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, 22);
  report["position"] = position;
  Queue(report);
}

void PictureViewerProtocolHandler::SendPage(unsigned position) {
  CLOG(INFO) << "position=" << position;
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, 27);
  report["position"] = position;
  Queue(report);
}

void PictureViewerProtocolHandler::SendRotation(unsigned position, int angle) {
  CLOG(INFO) << "position=" << position << " angle=" << angle;
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, 29);
  report["position"] = position;
  report["angle"] = angle;
  Queue(report);
}

bool PictureViewerProtocolHandler::SendPen(uint8_t offset, int kind, int x, int y) {
  PhoneLink& phone = Phone();
  // Only the logged-in phone hears the PC's pen; a phone that has left gets nothing.
  if (!phone.IsClientConnected()) {
    return false;
  }
  const uint8_t code = static_cast<uint8_t>((kind == 1 ? kPenDownPicturePage : kPenDownFullPicture) + offset);
  const uint8_t bytes[5] = {code, static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x), static_cast<uint8_t>(y >> 8),
                            static_cast<uint8_t>(y)};
  return phone.SendUdpBytes(phone.ClientIp(), bytes, sizeof bytes, phone.LocalIp());
}

bool PictureViewerProtocolHandler::SendPenDown(int kind, int x, int y) { return SendPen(0, kind, x, y); }

bool PictureViewerProtocolHandler::SendPenMove(int kind, int x, int y) { return SendPen(1, kind, x, y); }

bool PictureViewerProtocolHandler::SendPenUp(int kind, int x, int y) { return SendPen(2, kind, x, y); }

std::size_t PictureViewerProtocolHandler::PendingReports() const { return queue_->Size(); }
