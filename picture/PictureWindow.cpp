#include "picture/PictureWindow.h"

#include "platform/log/Log.h"

PictureWindow::PictureWindow() { CLOG(WARNING) << "not available"; }
