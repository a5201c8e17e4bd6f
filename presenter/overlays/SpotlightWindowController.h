#pragma once

#include <QMetaType>
#include <QObject>
#include <functional>
#include <memory>

class SpotlightWindow;

// What the spotlight window calls when the user closes it on the PC; runs on the GUI thread.
using SpotlightCloseCallback = std::function<void()>;
Q_DECLARE_METATYPE(SpotlightCloseCallback)

// Owns the spotlight window. Lives on the GUI thread; slots with no window do nothing.
class SpotlightWindowController : public QObject {
  Q_OBJECT

 public:
  SpotlightWindowController();
  ~SpotlightWindowController() override;

  SpotlightWindow* Window() const { return window_.get(); }

 public slots:
  void createWindow(SpotlightCloseCallback onClose);
  void closeWindow();
  void showWindow();
  void moveWindow(int x, int y);
  void setScale(float scale);
  void bringTop();

 private:
  std::shared_ptr<SpotlightWindow> window_;
};
