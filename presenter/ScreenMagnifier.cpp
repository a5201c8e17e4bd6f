#include "presenter/ScreenMagnifier.h"

#include "phone/packet/JsonMembers.h"
#include "phone/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

void ScreenMagnifier::Start(float ratio) {
  CLOG(WARNING) << "not available";
}

void ScreenMagnifier::Zoom(float ratio, int x, int y) {
  CLOG(WARNING) << "not available";
}

void ScreenMagnifier::Stop() {
  CLOG(WARNING) << "not available";
}

bool ScreenMagnifier::MoveBy(int dx, int dy) {
  CLOG(WARNING) << "not available";
  return false;
}

PhoneFeature::Claims ScreenMagnifier::Takes() const { return {{{10, {20, 21, 22}}}, {}}; }

void ScreenMagnifier::OnJsonCommand(const ZLJsonPacket& packet) {
  const Json::Value& value = packet.Value();
  switch (packet.GetCmd()) {
    case 20:
      Start(MemberFloat(value, "ratio", 2.0f));
      break;
    case 21:
      if (value.isMember("center_x")) {
        int x = 0;
        int y = 0;
        MemberInt(value, "center_x", x);
        MemberInt(value, "center_y", y);
        Zoom(MemberFloat(value, "times", 0.0f), x, y);
      }
      break;
    case 22:
      Stop();
      break;
    default:
      break;
  }
}

void ScreenMagnifier::OnPhoneGone() {
  Stop();
  CLOG(INFO) << "StopMagnification";
}
