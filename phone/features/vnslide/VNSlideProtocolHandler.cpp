#include "phone/features/vnslide/VNSlideProtocolHandler.h"

#include "platform/json/JsonMembers.h"
#include "core/utils/PhoneMessage.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

namespace {

constexpr int kSlideAct = 4;

unsigned ReadSeq(const Json::Value& value) {
  if (!value.isObject()) {
    return 0;
  }
  const Json::Value& seq = value["seq"];
  return seq.isUInt() ? seq.asUInt() : 0;
}

}  // namespace

VNSlideProtocolHandler::VNSlideProtocolHandler(Whiteboard whiteboard, PhoneLink& phone)
    : whiteboard_(std::move(whiteboard)) {
  UsePhone(phone);
}

void VNSlideProtocolHandler::UseWhiteboard(Whiteboard whiteboard) { whiteboard_ = std::move(whiteboard); }

PhoneFeature::Claims VNSlideProtocolHandler::Takes() const { return {{{4, {9, 10, 11, 19, 41, 44, 45}}}, {}}; }

void VNSlideProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) {
  if (!whiteboard_.isAvailable) {
    CLOG(ERROR) << "no whiteboard link was given; command dropped";
    return;
  }
  const unsigned seq = ReadSeq(packet.Value());
  const int cmd = packet.GetCmd();
  CLOG(INFO) << "whiteboard slide cmd " << cmd;
  switch (cmd) {
    case 9: {
      if (!whiteboard_.isAvailable()) {
        whiteboard_.handshake();
      }
      Json::Value reply = PhoneMessage::Make(kSlideAct, 23);
      reply["status"] = whiteboard_.isAvailable() && !whiteboard_.isVN5() ? 1 : 0;
      Phone().SendToPhone(reply);
      return;
    }
    case 10:
    case 11:
    case 44:
    {
      int slide = 0;
      MemberInt(packet.Value(), "slide", slide);
      PageResult(cmd, seq, slide);
      return;
    }
    case 19:
      Thumbnail(seq);
      return;
    case 41:
      FirstSlideThumbnail(seq);
      return;
    case 45:
      if (whiteboard_.isAvailable()) {
        whiteboard_.sendRequest42V5();
        whiteboard_.stopAnnotation();
      }
      return;
    default:
      return;
  }
}

void VNSlideProtocolHandler::PageResult(int cmd, unsigned seq, int slide) {
  const bool available = whiteboard_.isAvailable();
  const bool vn5 = available && whiteboard_.isVN5();
  if (available && !vn5 && cmd != 44) {
    // A version-3 program pages by itself and reports nothing back.
    cmd == 10 ? whiteboard_.sendRequest73() : whiteboard_.sendRequest74();
    return;
  }
  bool moved = false;
  if (vn5) {
    moved = cmd == 10 ? whiteboard_.sendRequest73()
                      : cmd == 11 ? whiteboard_.sendRequest74() : whiteboard_.goToSlide(slide);
  }
  Json::Value reply = PhoneMessage::Make(kSlideAct, 42);
  reply["status"] = 1;
  reply["playAction"] = cmd == 44 ? 1 : 2;
  reply["seq"] = seq;
  int current = 0;
  int count = 0;
  if (moved) {
    whiteboard_.queryCurrentSlide(current);
    whiteboard_.setAnnotationPage(current);
    whiteboard_.querySlideSum(count);
  }
  reply["totalPage"] = count;
  reply["currentPage"] = current;
  reply["errorcode"] = moved ? 0 : -1;
  Phone().SendToPhone(reply);
}

void VNSlideProtocolHandler::Thumbnail(unsigned seq) {
  if (!whiteboard_.isAvailable()) {
    whiteboard_.handshake();
  }
  Json::Value reply = PhoneMessage::Make(kSlideAct, 101);
  reply["seq"] = seq;
  if (!whiteboard_.isAvailable()) {
    reply["status"] = 0;
  } else if (!whiteboard_.isVN5()) {
    reply["status"] = 1;
  } else {
    int width = 0;
    int height = 0;
    whiteboard_.querySize(width, height);
    // A side the program reports as 0 counts as 1, so the scale is always defined.
    width = width == 0 ? 1 : width;
    height = height == 0 ? 1 : height;
    if (whiteboard_.sendRequest41V5()) {
      reply["status"] = 2;
      reply["slideScale"] = static_cast<float>(width) / static_cast<float>(height);
      reply["fuid"] = whiteboard_.thumbnailFileId();
    } else {
      reply["status"] = 0;
    }
  }
  Phone().SendToPhone(reply);
}

void VNSlideProtocolHandler::FirstSlideThumbnail(unsigned seq) {
  if (!whiteboard_.isAvailable() || !whiteboard_.isVN5()) {
    return;
  }
  std::string fileId;
  const bool made = whiteboard_.generateFirstSlideThumbnail(fileId);
  int count = 0;
  int current = 0;
  int width = 0;
  int height = 0;
  whiteboard_.querySlideSum(count);
  whiteboard_.queryCurrentSlide(current);
  whiteboard_.querySize(width, height);
  Json::Value reply = PhoneMessage::Make(kSlideAct, 43);
  reply["totalPage"] = count;
  reply["currentPage"] = current;
  reply["width"] = width;
  reply["height"] = height;
  reply["fuid"] = fileId;
  reply["errorcode"] = made ? 0 : 1;
  reply["seq"] = seq;
  Phone().SendToPhone(reply);
}

void VNSlideProtocolHandler::SendVnSlidePageToPhone(int page) {
  if (whiteboard_.setAnnotationPage) {
    whiteboard_.setAnnotationPage(page);
  }
  Json::Value notice = PhoneMessage::Make(kSlideAct, 42);
  notice["status"] = 5;
  notice["gopage"] = page;
  // The whiteboard link's thread must not wait for a slow phone.
  Phone().AsyncSendToPhone(notice);
}

void VNSlideProtocolHandler::SendVnSlideStatus7ToPhone() {
  if (whiteboard_.stopAnnotation) {
    whiteboard_.stopAnnotation();
  }
  Json::Value notice = PhoneMessage::Make(kSlideAct, 42);
  notice["status"] = 7;
  Phone().AsyncSendToPhone(notice);
}
