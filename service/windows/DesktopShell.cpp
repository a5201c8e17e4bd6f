#include "service/windows/DesktopShell.h"

#include "platform/log/Log.h"

bool DesktopShell::ShowDesktop() {
  CLOG(INFO) << "not available";
  return false;
}
