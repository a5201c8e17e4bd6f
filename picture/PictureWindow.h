#pragma once

#include <QWidget>

// The picture window of the picture viewer. Made without parent on the GUI thread; the caller owns it.
class PictureWindow : public QWidget {
 public:
  PictureWindow();
};
