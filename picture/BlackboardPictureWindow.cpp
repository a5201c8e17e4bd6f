#include "picture/BlackboardPictureWindow.h"

#include "platform/log/Log.h"

BlackboardPictureWindow::BlackboardPictureWindow(const std::vector<std::wstring>& fileNames) { CLOG(WARNING) << "not available"; }
