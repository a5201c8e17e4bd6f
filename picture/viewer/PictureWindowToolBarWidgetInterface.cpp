#include "picture/viewer/PictureWindowToolBarWidgetInterface.h"

#include <algorithm>

#include "core/gui/ScreenScaling.h"

namespace {

constexpr double kHighResolutionScale = 1.49;

const char* CornerRule(int position) {
  switch (position) {
    case PictureWindowToolBarWidgetInterface::kAlone:
      return "border-radius: 3px; margin-left: 1px;";
    case PictureWindowToolBarWidgetInterface::kFirst:
      return "border-top-left-radius: 3px; border-bottom-left-radius: 3px; margin-left: 1px;";
    case PictureWindowToolBarWidgetInterface::kMiddle:
      return "border-radius: 0px;";
    default:
      return "border-top-right-radius: 3px; border-bottom-right-radius: 3px;";
  }
}

}  // namespace

bool PictureWindowToolBarWidgetInterface::HighResolution() { return GetDpiScale() > kHighResolutionScale; }

QString PictureWindowToolBarWidgetInterface::PositionStyle(const char* className, int position, bool hover) {
  if (position < kAlone || position > kLast) {
    return QString();
  }
  const QString name = QString::fromLatin1(className);
  QString style = name + " { background-color: #CCF8F8F8; color: #666666; border: none; " + CornerRule(position) +
                  " }\n" + name + ":pressed:!checked { background-color: #CCD8D8D8; color: #333333; }\n" + name +
                  ":checked { background-color: #CC0096FF; color: #FFFFFF; }\n";
  if (hover) {
    style += name + ":hover:!checked { background-color: #CCE4E4E4; }\n";
  }
  return style;
}

QFont PictureWindowToolBarWidgetInterface::ButtonFont(QFont base) {
  base.setPixelSize(HighResolution() ? static_cast<int>(GetDpiScale() * 6) : 12);
  base.setFamily(QStringLiteral("微软雅黑"));
  return base;
}

int PictureWindowToolBarWidgetInterface::ButtonHeight() {
  return HighResolution() ? static_cast<int>(GetDpiScale() * 28) : 56;
}

int PictureWindowToolBarWidgetInterface::ButtonWidth(int textWidth) { return std::max(57, textWidth + 6); }
