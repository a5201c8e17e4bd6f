#pragma once

#include "presenter/annotation/AnnotationController.h"

// What screen annotation asks when it starts, bound to the program's slide-show processor and
// whiteboard program link. Start-up hands it to the annotation controller; any thread may ask.
class AnnotationSources {
 public:
  static AnnotationController::Sources Product();
};
