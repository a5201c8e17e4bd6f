#include "presenter/MaskWindowController.h"

#include "phone/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

void MaskWindowController::ShowMaskWindow() {
  CLOG(WARNING) << "not available";
}

void MaskWindowController::CloseMaskWindow() {
  CLOG(WARNING) << "not available";
}

PhoneFeature::Claims MaskWindowController::Takes() const { return {{{10, {23}}}, {}}; }

void MaskWindowController::OnJsonCommand(const ZLJsonPacket& packet) {
  const Json::Value& status = packet.Value()["status"];
  if (!status.isBool() && !status.isNumeric()) {
    CLOG(WARNING) << "mask command without a status";
  } else if (status.asBool()) {
    CloseMaskWindow();
  } else {
    ShowMaskWindow();
  }
}
