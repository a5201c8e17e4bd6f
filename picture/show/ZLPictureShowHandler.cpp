#include "picture/show/ZLPictureShowHandler.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <memory>
#include <utility>

#include "core/notify/Singleton.h"
#include "core/utils/JsonText.h"
#include "phone/features/fileaction/PhoneFilePath.h"
#include "phone/link/dispatch/PhoneCommandLane.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/DatagramScope.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "picture/decoding/PendingPictures.h"
#include "picture/show/PictureShowClass.h"
#include "picture/show/PictureShowLayout.h"
#include "platform/json/JsonMembers.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace {

ZLPictureShowHandler::Show ShowOfPictureShowClass() {
  auto show = [] { return Singleton<PictureShowClass>::Instance(); };
  ZLPictureShowHandler::Show s;
  s.createTemplate = [show](const std::string& layout, const std::u16string& mainTitle,
                            const std::u16string& fullTitle) {
    return show()->CreateTemplate(layout, mainTitle, fullTitle);
  };
  s.readPhoto = PictureShowClass::ReadPhoto;
  s.addPicture = [show](const QImage& photo, const std::filesystem::path& path, int position) {
    return show()->AddPictureIntoPicControl(photo, path, position);
  };
  s.requestFullPicture = [show](int position) { return show()->RequestFullPicture(position); };
  s.closeAllWindows = [show] { show()->CloseAllWindows(); };
  s.closeFullPicture = [show] { show()->CloseFullPicture(); };
  s.setMedal = [show](int position, int medal) { show()->SetMedal(position, medal); };
  s.clearAnnotation = [show] { show()->ClearAnnotation(); };
  s.setPenColor = [show](uint32_t color) { show()->SetPenColor(color); };
  s.setEventReceiver = [show](PictureShowEventBaseClass* receiver) { show()->SetEventReceiver(receiver); };
  return s;
}

Json::Value PictureShowMessage(int cmd) {
  Json::Value message;
  message["act"] = 9;
  message["cmd"] = cmd;
  return message;
}

int MemberIntOrZero(const Json::Value& value, const char* member) {
  int number = 0;
  MemberInt(value, member, number);
  return number;
}

}  // namespace

ZLPictureShowHandler::ZLPictureShowHandler() : ZLPictureShowHandler(ShowOfPictureShowClass()) {}

ZLPictureShowHandler::ZLPictureShowHandler(Show show)
    : show_(std::move(show)),
      events_([this](int cmd, int position) { SendPictureShowNotice(cmd, position); }),
      lane_(std::make_unique<PhoneCommandLane>(Name(), kWaitingCommands)) {
  photos_ = std::make_unique<PendingPictures>(
      [this](std::function<void()> work) { return lane_->Post(std::move(work)); },
      PendingPictures::RunOnDecodingThread,
      [read = show_.readPhoto](const std::wstring& path, int giveUp) -> PictureDecoder::Photo {
        QImage photo = read(platform::TextCodec::WideToPath(path), giveUp);
        return photo.isNull() ? nullptr : std::make_shared<const QImage>(std::move(photo));
      });
}

ZLPictureShowHandler::~ZLPictureShowHandler() {
  lane_->Stop();
  photos_->Stop();
}

void ZLPictureShowHandler::UseWhiteboard(Whiteboard whiteboard) { whiteboard_ = std::move(whiteboard); }

PhoneFeature::Claims ZLPictureShowHandler::Takes() const { return {{{9, {}}}, {{0xF1, 0xF3}}}; }

void ZLPictureShowHandler::OnJsonCommand(const ZLJsonPacket& packet) {
  lane_->Post(packet, [this](const ZLJsonPacket& command) { ProcessJsonPacket(command); });
}

void ZLPictureShowHandler::OnByteCommand(const CommandPacket& packet) {
  lane_->Post(packet, [this](const CommandPacket& command) { ProcessBytePacket(command); });
}

void ZLPictureShowHandler::ProcessBytePacket(const CommandPacket& packet) {
  if (packet.Length() < 5) {
    CLOG(WARNING) << "picture pen command without its point, dropped";
    return;
  }
  const uint8_t* bytes = packet.Payload();
  const int x = (bytes[1] << 8) | bytes[2];
  const int y = (bytes[3] << 8) | bytes[4];
  PictureShowClass* show = Singleton<PictureShowClass>::Instance();
  if (bytes[0] == 0xF1) {
    show->TouchDownForAnnotation(x, y);
  } else if (bytes[0] == 0xF2) {
    show->TouchMoveForAnnotation(x, y);
  } else {
    show->TouchUpForAnnotation(x, y);
  }
}

int ZLPictureShowHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  switch (packet.GetCmd()) {
    case 0:
      // The photos on their way to the show of before are not shown.
      photos_->SupersedeAll();
      StartShow(packet);
      return 1;
    case 1:
      return AddPicture(packet);
    case 2:
      DoOpenFullPicture(packet);
      return 1;
    case 3:
      photos_->SupersedeAll();
      show_.closeAllWindows();
      return 1;
    case 4:
      show_.closeFullPicture();
      return 1;
    case 5:
      SetMedal(packet);
      return 1;
    case 6:
      show_.clearAnnotation();
      return 1;
    case 7:
      SetPenColor(packet);
      return 1;
    default:
      CLOG(WARNING) << "unknown picture-show cmd " << packet.GetCmd() << ", dropped";
      return 1;
  }
}

void ZLPictureShowHandler::StartShow(const ZLJsonPacket& packet) {
  const Json::Value& value = packet.Value();
  openType_ = MemberIntOrZero(value, "opentype");
  if (openType_ == 1 && WhiteboardRuns()) {
    expectedCount_ = MemberText(value, "template").size();
    sentCount_ = 0;
    pending_ = Json::Value();
    if (expectedCount_ == 0) {
      CLOG(WARNING) << "whiteboard picture show without photos: nothing will be collected";
    }
    Json::Value answer = PictureShowMessage(20);
    answer["result"] = true;
    answer["opentype"] = 1;
    Answer(packet, std::move(answer));
    return;
  }
  openType_ = 0;
  DoCreatePictureShowTemplate(packet);
}

bool ZLPictureShowHandler::WhiteboardRuns() const {
  return whiteboard_.isRunning && whiteboard_.type && whiteboard_.isRunning() && whiteboard_.type() != 0;
}

int ZLPictureShowHandler::DoCreatePictureShowTemplate(const ZLJsonPacket& packet) {
  CLOG(INFO) << "DoCreatePictureShowTemplateByLinker begin";
  const std::string layout = MemberText(packet.Value(), "template");
  const std::u16string mainTitle =
      QCoreApplication::translate("ZLPictureShowHandler", "Corvane Picture Viewer").toStdU16String();
  const std::u16string fullTitle =
      QCoreApplication::translate("ZLPictureShowHandler", "Corvane Picture Slide Viewer").toStdU16String();
  const bool result = show_.createTemplate(layout, mainTitle, fullTitle);
  show_.setEventReceiver(&events_);
  Json::Value answer = PictureShowMessage(20);
  answer["result"] = result;
  answer["opentype"] = 0;
  Answer(packet, std::move(answer));
  CLOG(INFO) << "DoCreatePictureShowTemplateByLinker end";
  return 1;
}

int ZLPictureShowHandler::AddPicture(const ZLJsonPacket& packet) {
  const Json::Value& value = packet.Value();
  const std::string fileName = MemberText(value, "filename");
  if (fileName.empty()) {
    CLOG(WARNING) << "picture-show photo without a file name, dropped";
    return 0;
  }
  const int position = MemberIntOrZero(value, "position");
  std::filesystem::path path;
  const bool found = PhoneFilePath::ReceivedFile(MemberText(value, "deviceUUID"), fileName, path);
  if (openType_ == 1) {
    if (found) {
      CollectForWhiteboard(path, position);
    } else {
      CLOG(WARNING) << "whiteboard photo name refused, not collected: " << fileName;
    }
    return 1;
  }
  CLOG(INFO) << "DoAddPictureToShow pos =" << position << " name=" << fileName;
  if (!found) {
    CLOG(WARNING) << "picture-show photo name refused: " << fileName;
  } else if (position < 1 || position > PictureShowLayout::kMostSlots) {
    CLOG(WARNING) << "no picture-show slot " << position;
  } else {
    photos_->Begin(
        position, platform::TextCodec::PathToWide(path), packet.IsDatagram(),
        [this, path, position](PictureDecoder::Photo photo) {
          // A photo that cannot be shown takes no slot.
          return photo != nullptr && show_.addPicture(*photo, path, position);
        },
        [this, packet, fileName, position](bool shown) { AnswerPhoto(packet, fileName, position, shown); });
    return 1;
  }
  AnswerPhoto(packet, fileName, position, false);
  return 1;
}

void ZLPictureShowHandler::AnswerPhoto(const ZLJsonPacket& packet, const std::string& fileName, int position,
                                       bool result) {
  Json::Value answer = PictureShowMessage(25);
  answer["result"] = result;
  answer["filename"] = fileName;
  answer["position"] = position;
  Answer(packet, std::move(answer));
}

void ZLPictureShowHandler::CollectForWhiteboard(const std::filesystem::path& path, int position) {
  if (expectedCount_ == 0) {
    CLOG(WARNING) << "whiteboard picture show without photos, photo not collected";
    return;
  }
  if (sentCount_ != expectedCount_) {
    Json::Value entry;
    entry["src"] = path.u8string();
    entry["pos"] = position;
    pending_["Paras"].append(entry);
    ++sentCount_;
  }
  if (sentCount_ == expectedCount_) {
    if (!whiteboard_.sendFiles(kWhiteboardFilesMessage, pending_)) {
      CLOG(WARNING) << "the whiteboard program did not take the photos";
    }
    sentCount_ = 0;
    pending_ = Json::Value();
  }
}

void ZLPictureShowHandler::DoOpenFullPicture(const ZLJsonPacket& packet) {
  Json::Value answer = PictureShowMessage(21);
  answer["result"] = show_.requestFullPicture(MemberIntOrZero(packet.Value(), "position"));
  Answer(packet, std::move(answer));
}

void ZLPictureShowHandler::SetMedal(const ZLJsonPacket& packet) {
  const int medal = MemberIntOrZero(packet.Value(), "medal");
  if (medal < 0 || medal > kHighestMedal) {
    CLOG(WARNING) << "picture-show medal " << medal << " refused";
    return;
  }
  show_.setMedal(MemberIntOrZero(packet.Value(), "position"), medal);
}

void ZLPictureShowHandler::SetPenColor(const ZLJsonPacket& packet) {
  uint64_t color = 0;
  MemberUInt64(packet.Value(), "color", color);
  show_.setPenColor(ColorRefOf(static_cast<uint32_t>(color)));
}

uint32_t ZLPictureShowHandler::ColorRefOf(uint32_t rgb) {
  return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

void ZLPictureShowHandler::Answer(const ZLJsonPacket& packet, Json::Value message) {
  // Also when it leaves after its photo was decoded: what a datagram's command makes the PC send
  // stays bounded.
  const DatagramScope scope(packet.IsDatagram());
  Phone().SendJson(packet.GetPeerIp(), StyledJson(message), packet.GetLocalIp());
}

void ZLPictureShowHandler::SendPictureShowNotice(int cmd, int position) {
  PhoneLink& phone = Phone();
  if (!phone.IsClientConnected()) {
    CLOG(WARNING) << "picture-show notice " << cmd << " dropped: no phone is logged in";
    return;
  }
  Json::Value notice = PictureShowMessage(cmd);
  if (cmd == 24) {
    notice["position"] = position;
  }
  phone.SendJson(phone.ClientIp(), StyledJson(notice), phone.LocalIp());
}
