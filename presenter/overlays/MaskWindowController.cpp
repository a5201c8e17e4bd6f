#include "presenter/overlays/MaskWindowController.h"

#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"
#include "presenter/overlays/MaskWindow.h"

MaskWindowController::MaskWindowController() = default;

MaskWindowController::~MaskWindowController() { CloseMaskWindow(); }

void MaskWindowController::ShowMaskWindow() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  CloseMaskWindow();
  window_ = std::make_unique<MaskWindow>();
  window_->Start();
}

void MaskWindowController::CloseMaskWindow() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (window_) {
    window_->Close();
    window_.reset();
    CLOG(INFO) << "mask closed";
  }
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
