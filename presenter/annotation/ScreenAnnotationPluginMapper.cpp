#include "presenter/annotation/ScreenAnnotationPluginMapper.h"

std::vector<AnnotationPlugin*> ScreenAnnotationPluginMapper::Plugins() {
  if (plugin_.isNull()) {
    return {};
  }
  return {plugin_.data()};
}
