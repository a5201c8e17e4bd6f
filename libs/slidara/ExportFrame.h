#pragma once

#include <mutex>

#include "libs/slidara/ExportSupport.h"
#include "libs/slidara/LoggerPacking.h"
#include "libs/slidara/PPTEventMonitor.h"
#include "libs/slidara/SlidaraLock.h"
#include "platform/automation/AutomationError.h"

// The frame of an export that returns a code: the global lock, the begin and end lines, -1 for a
// null context, the monitor, and -3 for an automation failure (after the monitor has handled it).
template <class Body>
int RunExport(const char* logName, SlidaraContext* context, Body body) {
  std::lock_guard<std::recursive_mutex> lock(SlidaraLock::Global());
  Slidara::LoggerPacking logger(logName);
  if (!context) return -1;
  PPTEventMonitor& monitor = ExportSupport::Monitor(context);
  try {
    return body(monitor);
  } catch (const platform::automation::AutomationError& error) {
    monitor.HandleCException(error);
    return -3;
  }
}
