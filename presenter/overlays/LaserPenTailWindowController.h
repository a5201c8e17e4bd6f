#pragma once

#include <QObject>
#include <memory>

class LaserPenTailWindow;

// Owns the laser pen's trail window. Lives on the GUI thread; the laser pen controller reaches its
// slots through queued signals.
class LaserPenTailWindowController : public QObject {
  Q_OBJECT

 public:
  LaserPenTailWindowController();
  ~LaserPenTailWindowController() override;

  LaserPenTailWindow* Window() const { return window_.get(); }

 public slots:
  void createWindow();
  void closeWindow();
  void showWindow(int x, int y);
  void hideWindow();
  void setPenPos(int x, int y);

 private:
  std::shared_ptr<LaserPenTailWindow> window_;
};
