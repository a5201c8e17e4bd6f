#include "presenter/ZLSpotlightHandler.h"

#include "core/notify/Singleton.h"
#include "presenter/SpotlightController.h"
#include "platform/log/Log.h"

void ZLSpotlightHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

PhoneFeature::Claims ZLSpotlightHandler::Takes() const { return {{{8, {}}, {10, {10, 11}}}, {}}; }

void ZLSpotlightHandler::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }

void ZLSpotlightHandler::OnPhoneGone() {
  Singleton<SpotlightController>::Instance()->CloseSpotlight();
  CLOG(INFO) << "CloseSpotlight";
}
