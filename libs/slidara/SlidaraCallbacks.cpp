// Exports that register and remove slide-show event callbacks.
#include "libs/slidara/ExportFrame.h"
#include "libs/slidara/Slidara.h"

int RegisterCallback(SlidaraContext* context, std::weak_ptr<AbstractPPTCallbackInterface> callback) {
  if (callback.expired()) context = nullptr;
  return RunExport("RegisterCallbackFun", context, [&](PPTEventMonitor& monitor) {
    monitor.AddCallback(callback);
    return 0;
  });
}

int UnRegisterCallback(SlidaraContext* context, std::weak_ptr<AbstractPPTCallbackInterface> callback) {
  return RunExport("UnRegisterCallbackFun", context, [&](PPTEventMonitor& monitor) {
    monitor.RemoveCallback(callback);
    return 0;
  });
}
