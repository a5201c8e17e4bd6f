#include "presenter/SpotlightController.h"

#include "platform/log/Log.h"

void SpotlightController::CloseSpotlight() { CLOG(WARNING) << "not available"; }
