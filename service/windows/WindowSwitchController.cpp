#include "service/windows/WindowSwitchController.h"

#include "core/notify/Singleton.h"
#include "platform/log/Log.h"

WindowSwitchController* WindowSwitchController::Instance() { return Singleton<WindowSwitchController>::Instance(); }

void WindowSwitchController::Refresh() { CLOG(INFO) << "not available"; }

void WindowSwitchController::SwitchToNext() { CLOG(INFO) << "not available"; }
