#pragma once

#include <QWidget>

#include <string>
#include <vector>

// The history picture window, showing earlier pictures. Made without parent on the GUI thread; the caller owns it.
class HistoryPictureWindow : public QWidget {
 public:
  explicit HistoryPictureWindow(const std::vector<std::wstring>& fileNames);
};
