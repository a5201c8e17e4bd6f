#include "ui/PopUpMessageHelper.h"

#include "ui/PopUpMessage.h"

void PopUpMessageHelper::onPopMessage(QString message) {
  // Notices are not queued: two quick messages give two notices on the same spot.
  auto* notice = new PopUpMessage(message);
  notice->setAttribute(Qt::WA_DeleteOnClose);
  notice->show();
}
