#pragma once

#include <vector>

class AnnotationPlugin;

// Finds the engines that show a recorded stroke, so that an undo command still reaches them after
// the engine that drew it was replaced. Called on the GUI thread.
class AnnotationPluginMapper {
 public:
  virtual ~AnnotationPluginMapper() = default;
  virtual std::vector<AnnotationPlugin*> Plugins() = 0;
};
