#include "presenter/annotation/AnnotationProtocolHandler.h"

#include <string>

#include "core/notify/NotificationNames.h"
#include "core/utils/PhoneMessage.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/json/JsonMembers.h"
#include "platform/log/Log.h"
#include "presenter/annotation/AnnotationAct.h"

namespace {


// A colour component from a decimal text ("0" to "255"); false for anything else.
bool ReadComponent(const Json::Value& value, const char* name, uint32_t& out) {
  uint64_t number = 0;
  if (!MemberDecimalText(value, name, 3, number) || number > 255) {
    return false;
  }
  out = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

AnnotationProtocolHandler::AnnotationProtocolHandler(Controller controller, PhoneLink& phone)
    : controller_(std::move(controller)) {
  UsePhone(phone);
}

void AnnotationProtocolHandler::UseController(Controller controller) { controller_ = std::move(controller); }

bool AnnotationProtocolHandler::HasController() const {
  if (!controller_.startAnnotation) {
    CLOG(ERROR) << "no annotation controller was given; command dropped";
    return false;
  }
  return true;
}

PhoneFeature::Claims AnnotationProtocolHandler::Takes() const { return {{{6, {}}}, {{0xD0, 0xEF}}}; }

void AnnotationProtocolHandler::OnNotification(const std::string& name, void* object) {
  if (name == kClientDisconnectedNotification && controller_.stopAnnotation) {
    controller_.stopAnnotation();
  }
}

void AnnotationProtocolHandler::OnPhoneGone() {
  if (controller_.stopAnnotation) {
    controller_.stopAnnotation();
  }
  CLOG(INFO) << "StopAnnotation";
}

uint32_t AnnotationProtocolHandler::ColorFromRgb(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

void AnnotationProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) {
  if (!HasController()) {
    return;
  }
  const Json::Value& value = packet.Value();
  switch (packet.GetCmd()) {
    case 0: {
      paused_ = false;
      int option = 0;
      MemberInt(value, "option", option);
      if (option == 2 && !controller_.isSlideShowing()) {
        SendState(false);
        return;
      }
      int retain = 0;
      MemberInt(value, "retain", retain);
      int color = 0;
      bool started = false;
      if (MemberInt(value, "color", color)) {
        int width = 0;
        MemberInt(value, "penwidth", width);
        started = controller_.startAnnotationWithPen(ColorFromRgb(static_cast<uint32_t>(color)), width, retain != 0);
      } else {
        started = controller_.startAnnotation(retain != 0);
      }
      SendState(started);
      return;
    }
    case 1:
      controller_.closeAnnotation();
      SendState(false);
      return;
    case 2: {
      uint32_t r = 0;
      uint32_t g = 0;
      uint32_t b = 0;
      if (!ReadComponent(value, "r", r) || !ReadComponent(value, "g", g) || !ReadComponent(value, "b", b)) {
        CLOG(WARNING) << "pen colour without three decimal components; dropped";
        return;
      }
      paused_ = false;
      const uint32_t color = r | (g << 8) | (b << 16);
      controller_.setPenColor(color);
      SendColor(color);
      return;
    }
    case 3:
      paused_ = value.isObject() && value["state"].isString() && value["state"].asString() == "on";
      return;
    case 4: {
      int width = 0;
      if (paused_ || !MemberInt(value, "width", width)) {
        return;
      }
      controller_.setPenWidth(width);
      Json::Value reply = PhoneMessage::Make(kAnnotationAct, 23);
      reply["width"] = static_cast<Json::UInt>(width);
      Phone().SendToPhone(reply);
      return;
    }
    case 5:
      controller_.clearWriting();
      return;
    case 6: {
      int rgb = 0;
      if (!MemberInt(value, "color", rgb)) {
        CLOG(WARNING) << "pen colour missing; dropped";
        return;
      }
      paused_ = false;
      const uint32_t color = ColorFromRgb(static_cast<uint32_t>(rgb));
      controller_.setPenColor(color);
      SendColor(color);
      return;
    }
    case 7:
      controller_.enableWriting(false);
      return;
    case 8: {
      int step = 0;
      // Back (undo) or forth again (redo) through the page's strokes.
      if (MemberInt(value, "step", step) && step != 0) {
        controller_.undoredo(step);
      }
      return;
    }
    default:
      return;
  }
}

void AnnotationProtocolHandler::HandleBytePacket(const CommandPacket& packet) {
  // Pen bytes come many a second: only the commands log a missing controller.
  if (paused_ || packet.Length() < 5 || !controller_.penDown) {
    return;
  }
  const uint8_t* bytes = packet.Payload();
  const uint8_t command = bytes[0];
  const int x = (bytes[1] << 8) | bytes[2];
  const int y = (bytes[3] << 8) | bytes[4];
  const int kind = (command & 0xF0) == 0xE0 ? 1 : 0;
  switch (command & 0x0F) {
    case 1:
      if (packet.Length() >= 8) {
        controller_.setPenColor(uint32_t{bytes[5]} | (uint32_t{bytes[6]} << 8) | (uint32_t{bytes[7]} << 16));
      }
      controller_.penDown(x, y, kind);
      return;
    case 2:
      controller_.penMove(x, y, kind);
      return;
    case 3:
      controller_.penUp(x, y, kind);
      return;
    default:
      return;
  }
}

void AnnotationProtocolHandler::SendState(bool on) {
  Json::Value reply = PhoneMessage::Make(kAnnotationAct, 20);
  reply["state"] = on ? "on" : "off";
  Phone().SendToPhone(reply);
}

void AnnotationProtocolHandler::SendColor(uint32_t color) {
  Json::Value reply = PhoneMessage::Make(kAnnotationAct, 21);
  reply["r"] = std::to_string(color & 0xFF);
  reply["g"] = std::to_string((color >> 8) & 0xFF);
  reply["b"] = std::to_string((color >> 16) & 0xFF);
  Phone().SendToPhone(reply);
}

void AnnotationProtocolHandler::AsyncSendAnnotationState(bool on) {
  Json::Value notice = PhoneMessage::Make(kAnnotationAct, 20);
  notice["state"] = on ? "on" : "off";
  Phone().AsyncSendToPhone(notice);
}

void AnnotationProtocolHandler::AsyncSendAnnotationNotice24() { Phone().AsyncSendToPhone(PhoneMessage::Make(kAnnotationAct, 24)); }

void AnnotationProtocolHandler::SendPen(uint8_t command, int x, int y) {
  const uint8_t bytes[5] = {command, static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x),
                            static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(y)};
  Phone().SendUdpBytes(Phone().ClientIp(), bytes, sizeof bytes, Phone().LocalIp());
}

void AnnotationProtocolHandler::SendPenDown(int x, int y) { SendPen(0xD1, x, y); }

void AnnotationProtocolHandler::SendPenMove(int x, int y) { SendPen(0xD2, x, y); }

void AnnotationProtocolHandler::SendPenUp(int x, int y) { SendPen(0xD3, x, y); }
