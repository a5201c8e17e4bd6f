#include "picture/ZLPictureShowHandler.h"

#include "core/notify/Singleton.h"
#include "phone/link/packet/CommandPacket.h"
#include "picture/PictureShowClass.h"
#include "platform/log/Log.h"

void ZLPictureShowHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

PhoneFeature::Claims ZLPictureShowHandler::Takes() const { return {{{9, {}}}, {{0xF1, 0xF3}}}; }

void ZLPictureShowHandler::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }

void ZLPictureShowHandler::OnByteCommand(const CommandPacket& packet) {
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
