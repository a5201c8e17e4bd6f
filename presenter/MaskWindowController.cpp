#include "presenter/MaskWindowController.h"

#include "platform/log/Log.h"

void MaskWindowController::ShowMaskWindow() {
  CLOG(WARNING) << "not available";
}

void MaskWindowController::CloseMaskWindow() {
  CLOG(WARNING) << "not available";
}
