#include "presenter/LaserPenController.h"

#include "phone/packet/JsonMembers.h"
#include "phone/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

void LaserPenController::OpenLaserPen(int cursor) {
  CLOG(WARNING) << "not available";
}

void LaserPenController::SetCursor(int cursor) {
  CLOG(WARNING) << "not available";
}

void LaserPenController::CloseLaserPen() {
  CLOG(WARNING) << "not available";
}

PhoneFeature::Claims LaserPenController::Takes() const { return {{{10, {0, 1, 2}}}, {}}; }

void LaserPenController::OnJsonCommand(const ZLJsonPacket& packet) {
  int cursor = 0;
  MemberInt(packet.Value(), "cursor", cursor);
  switch (packet.GetCmd()) {
    case 0:
      OpenLaserPen(cursor);
      SetCursor(cursor);
      break;
    case 1:
      SetCursor(cursor);
      break;
    case 2:
      CloseLaserPen();
      break;
    default:
      break;
  }
}

void LaserPenController::OnPhoneGone() {
  CloseLaserPen();
  CLOG(INFO) << "CloseLaserPointer";
}
