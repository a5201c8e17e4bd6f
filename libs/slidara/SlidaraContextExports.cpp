// Exports that set up and tear down the library's per-thread and per-caller state.
#include <mutex>

#include "libs/slidara/ExportFrame.h"
#include "libs/slidara/Slidara.h"
#include "platform/automation/ComApartment.h"

using platform::automation::ComApartment;

int InitializeOle(int multithreaded) {
  std::lock_guard<std::recursive_mutex> lock(SlidaraLock::Global());
  Slidara::LoggerPacking logger("InitializeOle");
  return ComApartment::Initialize(multithreaded != 0) < 0 ? -1 : 0;
}

int UnintializeOle() {
  std::lock_guard<std::recursive_mutex> lock(SlidaraLock::Global());
  Slidara::LoggerPacking logger("UnintializeOle");
  ComApartment::Uninitialize();
  return 0;
}

SlidaraContext* CreateContext() {
  std::lock_guard<std::recursive_mutex> lock(SlidaraLock::Global());
  Slidara::LoggerPacking logger("CreateContext");
  auto* context = new SlidaraContext();
  SLIDARA_LOG(INFO, "CreateContext") << "context : " << context;
  return context;
}

void DestoryContext(SlidaraContext* context) {
  PPTEventMonitor* monitor = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(SlidaraLock::Global());
    Slidara::LoggerPacking logger("DestoryContext");
    if (!context) return;
    monitor = context->monitor;
    delete context;
  }
  // Outside the global lock: the monitor waits for an event it is delivering, and that event's
  // callback may itself be waiting to call an export.
  delete monitor;
}

void ResetContext(SlidaraContext* context) {
  std::lock_guard<std::recursive_mutex> lock(SlidaraLock::Global());
  Slidara::LoggerPacking logger("ResetContext");
  if (!context) {
    SLIDARA_LOG(INFO, "ResetContext") << "context is empty, then return!!";
    return;
  }
  ExportSupport::Monitor(context).ResetApplication();
}
