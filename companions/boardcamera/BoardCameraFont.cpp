#include "companions/boardcamera/BoardCameraFont.h"

QFont BoardCameraFont(int points, bool bold) {
  QFont font(QStringLiteral("微软雅黑"), points);
  font.setBold(bold);
  return font;
}
