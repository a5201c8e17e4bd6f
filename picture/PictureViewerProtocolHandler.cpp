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

void PictureViewerProtocolHandler::Queue(int cmd, std::initializer_list<std::pair<const char*, Json::Value>> members) {
  if (!Phone().IsClientConnected()) {
    return;
  }
  Json::Value report = PhoneMessage::Make(kPictureViewerAct, cmd);
  for (const auto& member : members) {
    report[member.first] = member.second;
  }
  CLOG(INFO) << "cmd=" << cmd;
  queue_->Push(StyledJson(report));
}

void PictureViewerProtocolHandler::SendAnnotationEnabled(int type, bool enable) {
  Queue(25, {{"type", type}, {"enable", enable}});
}

void PictureViewerProtocolHandler::SendAnnotationCleared() { Queue(34, {}); }

void PictureViewerProtocolHandler::SendPenColor(int color) { Queue(32, {{"color", color}}); }

void PictureViewerProtocolHandler::SendUndoStep(int step) { Queue(33, {{"step", step}}); }

void PictureViewerProtocolHandler::SendViewerClosed(int type) { Queue(24, {{"type", type}}); }

void PictureViewerProtocolHandler::SendViewerState(int state) { Queue(30, {{"state", state}}); }

void PictureViewerProtocolHandler::SendHistoryPosition(unsigned position, bool result) {
  Queue(31, {{"position", position}, {"result", result}});
}

void PictureViewerProtocolHandler::SendMagnify(int type, float ratio, int x, int y) {
  Queue(26, {{"type", type}, {"ratio", ratio}, {"x", x}, {"y", y}});
}

void PictureViewerProtocolHandler::SendFullPictureOpened(unsigned position) { Queue(22, {{"position", position}}); }

void PictureViewerProtocolHandler::SendPage(unsigned position) { Queue(27, {{"position", position}}); }

void PictureViewerProtocolHandler::SendRotation(unsigned position, int angle) {
  Queue(29, {{"position", position}, {"angle", angle}});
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
