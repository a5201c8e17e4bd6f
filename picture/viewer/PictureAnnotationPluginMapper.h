#pragma once

#include <QCoreApplication>
#include <QThread>

#include <string>
#include <utility>
#include <vector>

#include "core/notify/Singleton.h"
#include "presenter/annotation/AnnotationPluginMapper.h"

// Finds the stroke engines that show one photo file in the active window of `Controller`, so that
// a stroke drawn on one widget of a photo is drawn on every widget of it. Only on the GUI thread;
// elsewhere, or without a window, it finds none.
template <class Controller>
class PictureAnnotationPluginMapper : public AnnotationPluginMapper {
 public:
  explicit PictureAnnotationPluginMapper(std::wstring path) : path_(std::move(path)) {}

  std::vector<AnnotationPlugin*> Plugins() override {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
      return {};
    }
    auto* window = Singleton<Controller>::Instance()->GetActivePictureWindow();
    return window == nullptr ? std::vector<AnnotationPlugin*>() : window->GetAnnotationPlugins(path_);
  }

 private:
  std::wstring path_;
};
