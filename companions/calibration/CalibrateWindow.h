#pragma once

#include <QWidget>

#include <memory>

// The board camera's calibration window, a top-level window with three pages: the board size
// choice (0), calibrating (1), and locating the board's corners (2). Mode 0 opens on the size
// choice; any other mode takes a photo at once and opens on locating. Closing it from the locate
// page offers the board colour. GUI thread only.
class CalibrateWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CalibrateWindow(int mode);
  ~CalibrateWindow() override;

  int CurrentPage() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void OnLocateCancelClicked();
  void OnLocateSaveClicked();
  void OnGripPointMoved();
  void EnableCalibrate();
  void On86InchClicked();
  void On80InchClicked();
  void OnCalibrateSucceedClicked();
  void OnCalibrateRetryClicked();
  void OnCalibrateCancelClicked();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};
