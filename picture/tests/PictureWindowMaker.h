#pragma once

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "picture/PictureWindow.h"
#include "tests/support/OffscreenApp.h"

// An offscreen application whose widget factory makes picture windows as start-up's maker does.
inline void UsePictureWindowMaker() {
  corvane::test::OffscreenApp();
  WidgetFactory::WindowMakers makers;
  makers.pictureWindow = [] { return new PictureWindow(); };
  Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
}
