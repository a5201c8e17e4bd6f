#include "presenter/AnnotationController.h"

#include "platform/log/Log.h"

void AnnotationController::StopAnnotation() { CLOG(WARNING) << "not available"; }

void AnnotationController::HideCloseButton() { CLOG(WARNING) << "not available"; }

void AnnotationController::ShowCloseButton() { CLOG(WARNING) << "not available"; }
