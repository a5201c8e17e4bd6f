#include "picture/HistoryPictureWindow.h"

#include "platform/log/Log.h"

HistoryPictureWindow::HistoryPictureWindow(const std::vector<std::wstring>& fileNames) { CLOG(WARNING) << "not available"; }
