#pragma once

#include <QCoreApplication>

class LocateWidget;
class QGraphicsView;
class QPushButton;
class QStackedWidget;
class QWidget;

// The calibration window's widgets: the size choice, the calibrating pages and the locate page.
// Built once on the GUI thread; the window owns them.
class CalibrateWindowUi {
  Q_DECLARE_TR_FUNCTIONS(CalibrateWindow)

 public:
  void Setup(QWidget* window);

  QStackedWidget* pages = nullptr;
  QPushButton* inch86 = nullptr;
  QPushButton* inch80 = nullptr;
  // Calibrating (0), succeeded (1), failed (2).
  QStackedWidget* calibratePages = nullptr;
  QPushButton* calibrateOk = nullptr;
  QPushButton* calibrateRetry = nullptr;
  QPushButton* calibrateCancel = nullptr;
  LocateWidget* locateView = nullptr;
  QGraphicsView* previewView = nullptr;
  QPushButton* locateCancel = nullptr;
  QPushButton* locateSave = nullptr;

 private:
  QWidget* SizePage();
  QWidget* CalibratingPage();
  QWidget* LocatePage();
};
