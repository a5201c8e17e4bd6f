#include "companions/BoardCameraDeviceWatch.h"

#include "platform/log/Log.h"

void BoardCameraDeviceWatch::RegisterDeviceChangeCallbacks() { CLOG(WARNING) << "not available"; }
