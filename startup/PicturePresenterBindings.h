#pragma once

#include "picture/viewer/PicturePresenterTools.h"

// The picture windows' presenter tools bound to the program's screen annotation and image cache
// (the process-wide presenter objects). Start-up gives them once, before the first window.
class PicturePresenterBindings {
 public:
  static PicturePresenterTools Product();
};
