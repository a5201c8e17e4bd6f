#include "picture/PictureViewerProtocolHandler.h"

#include "core/notify/Singleton.h"
#include "picture/PictureViewerController.h"
#include "platform/log/Log.h"

void PictureViewerProtocolHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

void PictureViewerProtocolHandler::ProcessBytePacket(const CommandPacket& packet) {
  CLOG(WARNING) << "not available";
}

PhoneFeature::Claims PictureViewerProtocolHandler::Takes() const { return {{{11, {}}}, {{0xF4, 0xF9}}}; }

void PictureViewerProtocolHandler::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }

void PictureViewerProtocolHandler::OnByteCommand(const CommandPacket& packet) { ProcessBytePacket(packet); }

void PictureViewerProtocolHandler::OnPhoneGone() { Singleton<PictureViewerController>::Instance()->ClearThumbnailCache(); }
