#pragma once

#include <QApplication>
#include <QPointer>
#include <QScreen>

#include <memory>

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "phone/tests/RecordingPhone.h"
#include "platform/desktop/Desktop.h"
#include "presenter/annotation/AnnotationController.h"
#include "presenter/annotation/ScreenAnnotation.h"
#include "presenter/tests/EngineHost.h"

namespace corvane::test {

// A desktop whose primary screen has the headless platform's size.
class ScreenOfSize : public platform::desktop::DesktopBackend {
 public:
  ScreenOfSize(int width, int height) : size_{width, height} {}
  platform::desktop::ScreenSize PrimaryScreenSize() override { return size_; }
  platform::desktop::WindowHandle FindTopLevelWindow(const std::string&) override { return 0; }
  platform::desktop::WindowHandle FindChildWindow(platform::desktop::WindowHandle, const std::string&) override {
    return 0;
  }
  bool SetForegroundWindow(platform::desktop::WindowHandle) override { return false; }
  void ClickLeftButton() override {}

 private:
  platform::desktop::ScreenSize size_;
};

// What every annotation case shares: the application, a screen the size of the platform's, the
// widget factory making the annotation window, and a phone that records what the PC mouse sends.
struct AnnotationScene : WithOffscreenApp {
  AnnotationScene() {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    platform::desktop::Desktop::SetBackend(std::make_shared<ScreenOfSize>(screen.width(), screen.height()));
    WidgetFactory::WindowMakers makers;
    makers.screenAnnotation = [] { return new ScreenAnnotation(); };
    Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
    Singleton<AnnotationController>::Instance()->UsePhone(phone);
  }
  ~AnnotationScene() { platform::desktop::Desktop::SetBackend(nullptr); }

  static std::vector<ScreenAnnotation*> Windows() {
    std::vector<ScreenAnnotation*> out;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<ScreenAnnotation*>(widget)) {
        out.push_back(window);
      }
    }
    return out;
  }

  static bool Red(const ScreenAnnotation& window, int x, int y) {
    const QRgb p = window.Engine().Canvas().pixel(x, y);
    return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
  }
  static bool Inked(const ScreenAnnotation& window, int x, int y) {
    return qAlpha(window.Engine().Canvas().pixel(x, y)) > 0;
  }

  // Deletes what deleteLater left.
  static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  RecordingPhone phone;
};

}  // namespace corvane::test
