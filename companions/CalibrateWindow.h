#pragma once

#include <QWidget>

class QStackedWidget;

// The board camera's calibration window, a top-level window with three pages: the board size
// choice, calibrating, and locating the board's corners. Not built yet: its pages are empty and
// its creation logs "not available". Mode 0 opens on the size choice, any other mode on locating.
// GUI thread only.
class CalibrateWindow : public QWidget {
 public:
  explicit CalibrateWindow(int mode);

  int CurrentPage() const;

 private:
  QStackedWidget* pages_;
};
