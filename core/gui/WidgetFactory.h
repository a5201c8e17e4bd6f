#pragma once

#include <QMetaType>
#include <QObject>

#include <string>
#include <vector>

#include "picture/BlackboardPictureWindow.h"
#include "picture/HistoryPictureWindow.h"
#include "picture/PictureWindow.h"
#include "presenter/ScreenAnnotation.h"

// Creates windows on the GUI thread for callers on any thread. One instance
// (Singleton<WidgetFactory>), living on the GUI thread: one made elsewhere moves itself there.
// A caller off the GUI thread blocks until the GUI thread has built the window, so it must not
// hold a lock the GUI thread may wait for. Without an application object nothing can be built
// and the create calls return null. The caller owns every window made.
class WidgetFactory : public QObject {
  Q_OBJECT

 public:
  WidgetFactory();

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
};

Q_DECLARE_METATYPE(PictureWindow**)
Q_DECLARE_METATYPE(ScreenAnnotation**)
Q_DECLARE_METATYPE(HistoryPictureWindow**)
Q_DECLARE_METATYPE(BlackboardPictureWindow**)
Q_DECLARE_METATYPE(std::vector<std::wstring>)
