#include "picture/viewer/PictureViewerProtocolHandler.h"

#include <algorithm>
#include <filesystem>

#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/JsonText.h"
#include "core/utils/PhoneMessage.h"
#include "phone/features/filetransfer/FileTransfer.h"
#include "phone/features/workqueue/BoundedBlockingQueue.h"
#include "phone/features/workqueue/TaskThread.h"
#include "phone/link/dispatch/PhoneCommandLane.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/DatagramScope.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "picture/decoding/PendingPictures.h"
#include "picture/viewer/PictureCompanions.h"
#include "picture/viewer/PictureViewerController.h"
#include "picture/viewer/ReceivedPicturePath.h"
#include "platform/json/JsonMembers.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace {

constexpr int kPictureViewerAct = 11;
constexpr uint8_t kPenDownPicturePage = 0xF4;
constexpr uint8_t kPenDownFullPicture = 0xF7;
constexpr std::size_t kPenBytes = 5;
// What cmd 0 gives for a picture window that could not be made (the phone hears result false).
constexpr int kNotOpened = -1;
// The history window's page among the places of the pictures the phone shows; the picture
// window's cells are 1 to 4.
constexpr int kHistoryPlace = 0;

// A flag of the command: false when it is missing or not a JSON boolean.
bool MemberFlag(const Json::Value& value, const char* member) {
  return value.isObject() && value[member].isBool() && value[member].asBool();
}

// An int member; 0 when it is missing or not an int.
int MemberNumber(const Json::Value& value, const char* member) {
  int number = 0;
  MemberInt(value, member, number);
  return number;
}

// A position of the phone (1-based); 0, which no picture has, for a missing or negative one.
unsigned MemberPosition(const Json::Value& value, const char* member) {
  const int position = MemberNumber(value, member);
  return position > 0 ? static_cast<unsigned>(position) : 0;
}

// The whiteboard program is there (asked once more when it was not).
bool WhiteboardAvailable(const PictureCompanions& whiteboard) {
  if (!whiteboard.isAvailable()) {
    whiteboard.handshake();
  }
  return whiteboard.isAvailable();
}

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
  lane_ = std::make_unique<PhoneCommandLane>(Name(), kWaitingCommands);
  pictures_ =
      std::make_unique<PendingPictures>([this](std::function<void()> work) { return lane_->Post(std::move(work)); });
}

PictureViewerProtocolHandler::~PictureViewerProtocolHandler() {
  lane_->Stop();
  pictures_->Stop();
  sender_->Stop();
}

void PictureViewerProtocolHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  const Json::Value& command = packet.Value();
  PictureViewerController* controller = Singleton<PictureViewerController>::Instance();
  const int cmd = packet.GetCmd();
  CLOG(INFO) << "picture viewer cmd=" << cmd << " from " << packet.PeerIpText();
  switch (cmd) {
    case 0:
      // The pictures on their way to the windows of before are not shown.
      pictures_->SupersedeAll();
      ReplyMultiPictureOpened(packet, OnInitMultiPicture(command));
      break;
    case 1:
      OnSetPicture(packet);
      break;
    case 2:
      ReplyFullPictureOpened(packet, controller->OpenFullPicture(MemberPosition(command, "position")));
      break;
    case 3:
      if (MemberNumber(command, "type") == 1) {
        pictures_->SupersedeAll();
        controller->ClosePictureViewer();
      } else if (MemberNumber(command, "type") == 2) {
        controller->CloseFullPictureViewer();
      }
      break;
    case 4:
      controller->SetPrice(MemberPosition(command, "position"), MemberNumber(command, "medal"));
      break;
    case 5:
      controller->AnnotationEnable(MemberNumber(command, "type"), ToColorRef(MemberInt64(command, "color")),
                                   MemberFlag(command, "enable"));
      break;
    case 6:
      controller->MoveMagnifyPosition(MemberFloat(command, "ratio", 0.0f), MemberNumber(command, "x"),
                                      MemberNumber(command, "y"));
      break;
    case 7:
      controller->Page(MemberPosition(command, "position"));
      break;
    case 8:
      ReplyRequestResult(packet, 8, OnInsertFilesToWhiteboard(command.isObject() ? command["filenames"] : Json::Value()));
      break;
    case 9:
      controller->RotatePicture(MemberPosition(command, "position"), MemberNumber(command, "angle"));
      break;
    case 10:
      ReplyRequestResult(packet, 10, OnInsertShownPicturesToWhiteboard());
      break;
    case 11:
      OnOpenHistory(packet);
      break;
    case 12:
      ShowHistoryPage(packet, controller->SetHistoryPictureWindowPosition(MemberPosition(command, "position")));
      break;
    case 13:
      SendViewerState(0);
      break;
    case 14:
      ReplyRequestResult(packet, 14, controller->AnnotationColor(ToColorRef(MemberInt64(command, "color"))));
      break;
    case 15:
      ReplyRequestResult(packet, 15, OnUndoRedo(MemberNumber(command, "step")));
      break;
    case 16:
      ReplyRequestResult(packet, 16, controller->AnnotationClear());
      break;
    default:
      CLOG(WARNING) << "picture viewer: unknown cmd " << cmd << " dropped";
      break;
  }
}

int PictureViewerProtocolHandler::OnInitMultiPicture(const Json::Value& command) {
  const std::string layout = MemberText(command, "template");
  whiteboardMode_ = false;
  if (MemberNumber(command, "opentype") == 1) {
    const PictureCompanions& whiteboard = PictureCompanions::Bound();
    const bool available = WhiteboardAvailable(whiteboard);
    if (available && layout.size() == 1) {
      whiteboardMode_ = true;
      return 1;
    }
    if (available && layout.size() != 1 && whiteboard.isVersion5()) {
      whiteboardMode_ = true;
      return 3;
    }
  }
  const bool opened = Singleton<PictureViewerController>::Instance()->InitMultiPicture(
      layout, ToColorRef(MemberInt64(command, "color")), static_cast<unsigned>(std::max(0, MemberNumber(command, "penwidth"))),
      MemberNumber(command, "retain") != 0);
  return opened ? 0 : kNotOpened;
}

void PictureViewerProtocolHandler::OnOpenHistory(const ZLJsonPacket& packet) {
  const Json::Value& command = packet.Value();
  const Json::Value& names = command.isObject() ? command["filenames"] : Json::Value::nullSingleton();
  std::vector<std::wstring> fileNames;
  if (names.isArray()) {
    for (const Json::Value& name : names) {
      // Kept bare: the window looks them up in the receive folder. A name that is not text
      // stays as an empty name, which shows as missing.
      fileNames.push_back(name.isString() ? CommonUtils::Utf8ToWide(FileTransfer::SanitizeFileName(name.asString()))
                                          : std::wstring());
    }
  }
  if (!fileNames.empty()) {
    // A new window: the pictures on their way to the windows of before are not shown.
    pictures_->SupersedeAll();
  }
  ShowHistoryPage(packet, Singleton<PictureViewerController>::Instance()->InitHistoryPictureViewer(
                              fileNames, MemberPosition(command, "position"), ToColorRef(MemberInt64(command, "color")),
                              static_cast<unsigned>(std::max(0, MemberNumber(command, "penwidth"))),
                              MemberNumber(command, "retain") != 0));
}

void PictureViewerProtocolHandler::ShowHistoryPage(const ZLJsonPacket& packet,
                                                   const PictureViewerController::HistoryPage& page) {
  const int request = packet.GetCmd();
  auto answer = [this, packet, request](bool shown) { ReplyRequestResult(packet, request, shown); };
  if (page.request == 0) {
    answer(false);
    return;
  }
  pictures_->Begin(
      kHistoryPlace, page.path, packet.IsDatagram(),
      [page](PictureDecoder::Photo photo) {
        return Singleton<PictureViewerController>::Instance()->ShowHistoryPicture(page, std::move(photo));
      },
      std::move(answer));
}

bool PictureViewerProtocolHandler::ReceivedFilePath(const std::string& fileName, std::wstring& path) {
  const std::wstring joined = ReceivedPicturePath(fileName);
  std::error_code error;
  if (joined.empty() || !std::filesystem::is_regular_file(platform::TextCodec::WideToPath(joined), error)) {
    CLOG(WARNING) << "picture viewer: no received file \"" << fileName << "\"";
    return false;
  }
  path = joined;
  return true;
}

void PictureViewerProtocolHandler::OnSetPicture(const ZLJsonPacket& packet) {
  const std::string fileName = MemberText(packet.Value(), "filename");
  const unsigned position = MemberPosition(packet.Value(), "position");
  auto answer = [this, packet, fileName, position](bool shown) { ReplySetPicture(packet, shown, fileName, position); };
  std::wstring path;
  if (!ReceivedFilePath(fileName, path)) {
    answer(false);
    return;
  }
  if (whiteboardMode_) {
    answer(PictureCompanions::Bound().insertFile(path));
    return;
  }
  PictureViewerController* controller = Singleton<PictureViewerController>::Instance();
  if (!controller->ShowGridCell(position)) {
    answer(false);
    return;
  }
  pictures_->Begin(
      static_cast<int>(position), path, packet.IsDatagram(),
      [controller, position, path](PictureDecoder::Photo photo) {
        return controller->SetPicture(position, path, std::move(photo));
      },
      std::move(answer));
}

bool PictureViewerProtocolHandler::OnInsertFilesToWhiteboard(const Json::Value& names) {
  std::vector<std::wstring> paths;
  if (names.isArray()) {
    for (const Json::Value& name : names) {
      std::wstring path;
      if (name.isString() && ReceivedFilePath(name.asString(), path)) {
        paths.push_back(std::move(path));
      }
    }
  }
  const PictureCompanions& whiteboard = PictureCompanions::Bound();
  return !paths.empty() && WhiteboardAvailable(whiteboard) && whiteboard.isVersion5() &&
         whiteboard.insertPictures(paths);
}

bool PictureViewerProtocolHandler::OnInsertShownPicturesToWhiteboard() {
  PictureViewerController* controller = Singleton<PictureViewerController>::Instance();
  const std::vector<std::wstring> pictures = controller->GetPicturesInsertToVN();
  // Without a window or pictures there is nothing to hand over: the whiteboard program is not asked.
  if (pictures.empty() || !PictureCompanions::Bound().insertPictures(pictures)) {
    return false;
  }
  pictures_->SupersedeAll();
  controller->DestroyPictureWindows();
  return true;
}

bool PictureViewerProtocolHandler::OnUndoRedo(int step) {
  if (step > 0) {
    return false;
  }
  if (step < 0) {
    Singleton<PictureViewerController>::Instance()->AnnotationUndoRedo(step);
  }
  return true;
}

unsigned PictureViewerProtocolHandler::ToColorRef(int64_t color) {
  const auto rgb = static_cast<uint32_t>(color) & 0xFFFFFFu;
  return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

void PictureViewerProtocolHandler::ProcessBytePacket(const CommandPacket& packet) {
  const uint8_t* bytes = packet.Payload();
  if (bytes == nullptr || packet.Length() < static_cast<int32_t>(kPenBytes) || bytes[0] < kPenDownPicturePage ||
      bytes[0] > kPenDownFullPicture + 2) {
    CLOG(WARNING) << "picture viewer: pen packet of " << packet.Length() << " bytes dropped";
    return;
  }
  const int kind = bytes[0] < kPenDownFullPicture ? 1 : 2;
  const int offset = (bytes[0] - kPenDownPicturePage) % 3;
  const int x = (bytes[1] << 8) | bytes[2];
  const int y = (bytes[3] << 8) | bytes[4];
  PictureViewerController* controller = Singleton<PictureViewerController>::Instance();
  if (offset == 0) {
    controller->AnnotationDown(kind, x, y);
  } else if (offset == 1) {
    controller->AnnotationMove(kind, x, y);
  } else {
    controller->AnnotationUp(kind, x, y);
  }
}

void PictureViewerProtocolHandler::Reply(const ZLJsonPacket& packet, int cmd,
                                         std::initializer_list<std::pair<const char*, Json::Value>> members) {
  if (!Phone().IsClientConnected()) {
    return;
  }
  // Also when it leaves after its picture was decoded: what a datagram's command makes the PC
  // send stays bounded.
  const DatagramScope scope(packet.IsDatagram());
  Json::Value answer = PhoneMessage::Make(kPictureViewerAct, cmd);
  for (const auto& member : members) {
    answer[member.first] = member.second;
  }
  Phone().SendJson(packet.GetPeerIp(), StyledJson(answer), packet.GetLocalIp());
}

void PictureViewerProtocolHandler::ReplyMultiPictureOpened(const ZLJsonPacket& packet, int opentype) {
  const bool opened = opentype != kNotOpened;
  Reply(packet, 20, {{"result", opened}, {"opentype", opened ? opentype : 0}, {"supportGlow", true}});
}

void PictureViewerProtocolHandler::ReplyFullPictureOpened(const ZLJsonPacket& packet, bool result) {
  Reply(packet, 21, {{"result", result}});
}

void PictureViewerProtocolHandler::ReplySetPicture(const ZLJsonPacket& packet, bool result,
                                                   const std::string& fileName, unsigned position) {
  Reply(packet, 23, {{"result", result}, {"filename", fileName}, {"position", position}});
}

void PictureViewerProtocolHandler::ReplyRequestResult(const ZLJsonPacket& packet, int request, bool result) {
  Reply(packet, 28, {{"request", request}, {"result", result}});
}

PhoneFeature::Claims PictureViewerProtocolHandler::Takes() const { return {{{11, {}}}, {{0xF4, 0xF9}}}; }

void PictureViewerProtocolHandler::OnJsonCommand(const ZLJsonPacket& packet) {
  lane_->Post(packet, [this](const ZLJsonPacket& command) { ProcessJsonPacket(command); });
}

void PictureViewerProtocolHandler::OnByteCommand(const CommandPacket& packet) {
  lane_->Post(packet, [this](const CommandPacket& command) { ProcessBytePacket(command); });
}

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
