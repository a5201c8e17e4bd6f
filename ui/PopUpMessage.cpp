#include "ui/PopUpMessage.h"

#include "platform/log/Log.h"

PopUpMessage::PopUpMessage(const QString& message) {}

int PopUpMessage::exec() {
  CLOG(WARNING) << "not available";
  return 0;
}
