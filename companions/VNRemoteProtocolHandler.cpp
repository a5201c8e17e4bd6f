#include "companions/VNRemoteProtocolHandler.h"

#include "platform/log/Log.h"

void VNRemoteProtocolHandler::ProcessCommand(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

PhoneFeature::Claims VNRemoteProtocolHandler::Takes() const { return {{{15, {}}}, {}}; }

void VNRemoteProtocolHandler::OnJsonCommand(const ZLJsonPacket& packet) { ProcessCommand(packet); }
