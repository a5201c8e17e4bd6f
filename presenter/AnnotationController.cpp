#include "presenter/AnnotationController.h"

#include "platform/log/Log.h"

bool AnnotationController::StartAnnotation(bool) {
  CLOG(WARNING) << "not available";
  return false;
}

bool AnnotationController::StartAnnotationWithPen(uint32_t, int, bool) {
  CLOG(WARNING) << "not available";
  return false;
}

void AnnotationController::StopAnnotation() { CLOG(WARNING) << "not available"; }

void AnnotationController::CloseAnnotation() { CLOG(WARNING) << "not available"; }

void AnnotationController::SetPenColor(uint32_t) { CLOG(WARNING) << "not available"; }

void AnnotationController::SetPenWidth(int) { CLOG(WARNING) << "not available"; }

void AnnotationController::ClearWriting() { CLOG(WARNING) << "not available"; }

void AnnotationController::EnableWriting(bool) { CLOG(WARNING) << "not available"; }

void AnnotationController::HideCloseButton() { CLOG(WARNING) << "not available"; }

void AnnotationController::ShowCloseButton() { CLOG(WARNING) << "not available"; }

void AnnotationController::SetPage(int) { CLOG(WARNING) << "not available"; }

void AnnotationController::PenDown(int, int, int) { CLOG(WARNING) << "not available"; }

void AnnotationController::PenMove(int, int, int) { CLOG(WARNING) << "not available"; }

void AnnotationController::PenUp(int, int, int) { CLOG(WARNING) << "not available"; }

void AnnotationController::undoredo(int) { CLOG(WARNING) << "not available"; }
