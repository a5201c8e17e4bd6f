#pragma once

#include <QPointer>

#include "presenter/annotation/AnnotationPlugin.h"
#include "presenter/annotation/AnnotationPluginMapper.h"

// The screen annotation window's engine while it exists, none after. GUI thread.
class ScreenAnnotationPluginMapper : public AnnotationPluginMapper {
 public:
  explicit ScreenAnnotationPluginMapper(AnnotationPlugin* plugin) : plugin_(plugin) {}

  std::vector<AnnotationPlugin*> Plugins() override;

 private:
  QPointer<AnnotationPlugin> plugin_;
};
