#pragma once

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "picture/viewer/HistoryPictureWindow.h"
#include "picture/viewer/PictureWindow.h"
#include "tests/support/OffscreenApp.h"

// An offscreen application whose widget factory makes picture and history windows as start-up's
// makers do.
inline void UsePictureWindowMaker() {
  corvane::test::OffscreenApp();
  WidgetFactory::WindowMakers makers;
  makers.pictureWindow = [] { return new PictureWindow(); };
  makers.historyPictureWindow = [](const std::vector<std::wstring>& names) { return new HistoryPictureWindow(names); };
  Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
}
