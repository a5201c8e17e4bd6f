#pragma once

#include <QMetaType>
#include <QObject>

#include <functional>
#include <string>
#include <vector>

class BlackboardPictureWindow;
class HistoryPictureWindow;
class PictureWindow;
class ScreenAnnotation;

// Creates windows on the GUI thread for callers on any thread. One instance
// (Singleton<WidgetFactory>), living on the GUI thread: one made elsewhere moves itself there.
// A caller off the GUI thread blocks until the GUI thread has built the window, so it must not
// hold a lock the GUI thread may wait for. Without an application object nothing can be built
// and the create calls return null. The caller owns every window made.
// The windows belong to later modules (picture viewer, presenter tools): start-up hands in the
// makers that build them, on the GUI thread, before any window is asked for.
class WidgetFactory : public QObject {
  Q_OBJECT

 public:
  // Each builds its window without parent; null when it cannot.
  struct WindowMakers {
    std::function<PictureWindow*()> pictureWindow;
    std::function<ScreenAnnotation*()> screenAnnotation;
    std::function<HistoryPictureWindow*(const std::vector<std::wstring>& fileNames)> historyPictureWindow;
    std::function<BlackboardPictureWindow*(const std::vector<std::wstring>& fileNames)> blackboardPictureWindow;
  };

  // The makers of the four window classes, for whoever sees them whole (start-up). The blackboard
  // window deletes itself when it is closed.
  template <class PictureType, class AnnotationType, class HistoryType, class BlackboardType>
  static WindowMakers MakersOf() {
    WindowMakers makers;
    makers.pictureWindow = [] { return new PictureType(); };
    makers.screenAnnotation = [] { return new AnnotationType(); };
    makers.historyPictureWindow = [](const std::vector<std::wstring>& fileNames) { return new HistoryType(fileNames); };
    makers.blackboardPictureWindow = [](const std::vector<std::wstring>& fileNames) {
      BlackboardType* window = new BlackboardType(fileNames);
      window->setAttribute(Qt::WA_DeleteOnClose);
      return window;
    };
    return makers;
  }

  WidgetFactory();

  // On the GUI thread, before the first create call.
  void SetWindowMakers(WindowMakers makers);

  PictureWindow* CreatePictureWindow();
  ScreenAnnotation* CreateScreenAnnotation();
  HistoryPictureWindow* CreateHistoryPictureWindow(const std::vector<std::wstring>& fileNames);
  // The window deletes itself when it is closed.
  BlackboardPictureWindow* CreateBlackboardPictureWindow(const std::vector<std::wstring>& fileNames);

 signals:
  void MakePictureWindow(PictureWindow** window);
  void MakeScreenAnnotation(ScreenAnnotation** window);
  void MakeHistoryPictureWindow(HistoryPictureWindow** window, std::vector<std::wstring> fileNames);
  void MakeBlackboardPictureWindow(BlackboardPictureWindow** window, std::vector<std::wstring> fileNames);

 private slots:
  void OnMakePictureWindow(PictureWindow** window);
  void OnMakeScreenAnnotation(ScreenAnnotation** window);

 private:
  PictureWindow* MakePicture();
  ScreenAnnotation* MakeAnnotation();
  HistoryPictureWindow* MakeHistory(const std::vector<std::wstring>& fileNames);
  BlackboardPictureWindow* MakeBlackboard(const std::vector<std::wstring>& fileNames);

  WindowMakers makers_;
};

Q_DECLARE_METATYPE(PictureWindow**)
Q_DECLARE_METATYPE(ScreenAnnotation**)
Q_DECLARE_METATYPE(HistoryPictureWindow**)
Q_DECLARE_METATYPE(BlackboardPictureWindow**)
Q_DECLARE_METATYPE(std::vector<std::wstring>)
